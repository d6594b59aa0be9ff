#pragma once
// The file-selection dialog's model: a folder of the game, its sub-folders and the
// files that match the dialog's patterns, navigation inside the game folder, and the
// choice of a name. Opening needs an existing file; saving takes a new name, gets the
// default extension when none is typed and asks before replacing a file. The chosen
// path is the game's own form: relative to the game folder, Shift-JIS, '\' between
// the parts. The working folder is never changed.
#include <cstddef>
#include <string>
#include <vector>

namespace tv {

struct sFileEntry {
    std::string strName;    // Shift-JIS (a display form when the name has none)
    bool bFolder = false;
    bool bParent = false;   // the ".." entry
    bool bUsable = true;    // false: the name on disk has no Shift-JIS form
};

enum class eFileChoice {
    Chosen,             // the path is the answer
    EnteredFolder,      // the name was a folder: the listing changed
    ConfirmOverwrite,   // saving over an existing file: ask, then take the path
    Refused,            // message says why (may be empty: nothing to do)
};

// '*' any run, '?' one character; case-insensitive for ASCII letters; character-wise
// on Shift-JIS text.
bool MatchesFilePattern(const std::string& sjisName, const std::string& pattern);

class cFileBrowser {
public:
    struct sConfig {
        std::string strStartFolder;          // game path; a missing folder falls back upwards
        std::vector<std::string> vPatterns;  // e.g. "*.stg4_*"
        bool bSave = false;
        std::string strDefaultExt;           // appended on save when the name has none
        std::string strProposed;             // save: the proposed file (any path form)
        bool bEnglish = false;
    };

    explicit cFileBrowser(const sConfig& config);

    const std::string& Folder() const { return m_strFolder; }   // "" is the game folder
    const std::vector<sFileEntry>& Entries() const { return m_vEntries; }
    // The name field's text at the start (save: the proposed file's name).
    const std::string& InitialName() const { return m_strInitialName; }

    void Refresh();
    bool Up();
    // A list entry activated: a folder is entered; a file is chosen as by its name.
    eFileChoice ChooseEntry(size_t index, std::string& path, std::string& message);
    // The name field confirmed.
    eFileChoice Choose(const std::string& sjisName, std::string& path, std::string& message);
    // The question asked before replacing path.
    std::string OverwriteQuestion(const std::string& path) const;

private:
    std::string Join(const std::string& name) const;
    bool EnterFolder(const std::string& name);
    std::string Text(const char* japanese, const char* english) const;

    sConfig m_Config;
    std::string m_strFolder;
    std::string m_strInitialName;
    std::vector<sFileEntry> m_vEntries;
};

} // namespace tv
