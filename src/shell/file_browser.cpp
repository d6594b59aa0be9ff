/*
 * Lists the folders and files a file dialog offers and judges what the player picks or types. The
 * current folder is a path relative to the game's root, empty for the root itself. Refresh
 * rebuilds the entries whenever the folder changes, so earlier indices and references to entries
 * no longer hold. ChooseEntry handles a listed row and passes files on to Choose, which also takes
 * typed names. Names are Shift-JIS, so scans step by character instead of by byte.
 */
#include "shell/file_browser.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/file_io.h"
#include "base/host_path.h"
#include "base/sjis.h"
#include "base/user_file_name.h"
#include "kernel/helpers.h"

namespace tv {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares from byte n of the name and byte p of the pattern. A star tries the rest of the pattern
// at each later character: "save01.dat" fits "*.dat" because the rest matches at byte 6.
bool MatchAt(std::string_view name, size_t n, std::string_view pattern, size_t p)
{
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return true;
            for (size_t at = n; at <= name.size(); at += (at < name.size() ? SjisCharLength(name, at) : 1))
                if (MatchAt(name, at, pattern, p)) return true;
            return false;
        }
        if (n >= name.size()) return false;
        const size_t nl = SjisCharLength(name, n);
        const size_t pl = SjisCharLength(pattern, p);
        // A question mark takes one whole character, be it one byte or two.
        if (!(pattern[p] == '?' && pl == 1)) {
            if (nl != pl) return false;
            // Case is ignored for single-byte letters only; two-byte characters must be identical.
            if (nl == 1 ? FoldAscii(name[n]) != FoldAscii(pattern[p]) : name.substr(n, 2) != pattern.substr(p, 2))
                return false;
        }
        n += nl;
        p += pl;
    }
    // The pattern is used up, so the name must be too: "a.dat2" does not fit "*.dat".
    return n == name.size();
}

// Single-byte positions only: 0x5C is also the trail byte of characters such as 表.
size_t LastSeparator(const std::string& path)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); i += SjisCharLength(path, i))
        if (path[i] == '\\' || path[i] == '/') last = i;
    return last;
}

bool HasSingleByte(const std::string& text, const char* set)
{
    // strchr also finds the terminator of the set, so a zero byte in the text counts as found.
    for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i))
        if (SjisCharLength(text, i) == 1 && std::strchr(set, text[i])) return true;
    return false;
}

bool HasParentComponent(const std::string& path)
{
    size_t start = 0;
    // Runs one step past the last byte so that the final component is tested as well. Only a whole
    // component counts: "a..b" passes.
    for (size_t i = 0; i <= path.size(); i += (i < path.size() ? SjisCharLength(path, i) : 1)) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (path.compare(start, i - start, "..") == 0) return true;
            start = i + 1;
        }
    }
    return false;
}

// Goes through LastSeparator because the last byte alone may be the trail byte of a two-byte
// character.
std::string TrimSeparators(std::string folder)
{
    while (!folder.empty() && LastSeparator(folder) == folder.size() - 1) folder.pop_back();
    return folder;
}

// "save\old" gives "save" and "save" gives the empty root, so repeated calls always end at the
// root.
std::string ParentOf(const std::string& folder)
{
    const size_t sep = LastSeparator(folder);
    return sep == std::string::npos ? std::string() : folder.substr(0, sep);
}

// A typed name longer than the host takes is shortened before its extension, so the
// save is written instead of failing.
void FitSaveName(std::string& name)
{
    if (HostNameBytes(name) <= kHostComponentLimit) return;
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); i += SjisCharLength(name, i))
        if (name[i] == '.') dot = i;
    // Split at the last dot; the stem gives way and the extension stays.
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string tail = dot == std::string::npos ? std::string() : name.substr(dot);
    FitFileComponent(stem, tail, kHostComponentLimit);
    if (!stem.empty()) {
        name = stem + tail;
        return;
    }
    // The extension leaves no room for a stem, or the name has none, so the name is cut as a
    // whole.
    FitFileComponent(name, std::string(), kHostComponentLimit);
}

// The root counts as existing, which ends the constructor's climb through the parents.
bool FolderExists(const std::string& folder) { return folder.empty() || GameDirectoryExists(folder); }

bool LessFolded(const sFileEntry& a, const sFileEntry& b)
{
    std::string x = a.strName, y = b.strName;
    std::transform(x.begin(), x.end(), x.begin(), FoldAscii);
    std::transform(y.begin(), y.end(), y.begin(), FoldAscii);
    // Names that fold alike are ordered by their raw bytes, so "A.txt" and "a.txt" have a fixed
    // order.
    return x != y ? x < y : a.strName < b.strName;
}

} // namespace

bool MatchesFilePattern(const std::string& sjisName, const std::string& pattern)
{
    return MatchAt(sjisName, 0, pattern, 0);
}

// When saving, the folder of the proposed path wins if it is relative and exists; otherwise the
// configured start folder is used. Whatever is chosen, the nearest existing parent is opened.
cFileBrowser::cFileBrowser(const sConfig& config) : m_Config(config)
{
    std::string start = TrimSeparators(config.strStartFolder);
    if (config.bSave && !config.strProposed.empty()) {
        std::string proposed = config.strProposed;
        // Works on a copy, as ToRelativePath may rewrite it; the branch for other paths goes back
        // to the configured string.
        const bool relative = ToRelativePath(proposed) != 0 && !HasParentComponent(proposed) &&
                              !IsAbsoluteGamePath(proposed);
        const size_t sep = LastSeparator(proposed);
        m_strInitialName = sep == std::string::npos ? proposed : proposed.substr(sep + 1);
        if (relative && sep != std::string::npos && FolderExists(proposed.substr(0, sep)))
            start = proposed.substr(0, sep);
        // A path that is absolute or climbs through ".." gives only its file name, not its folder.
        if (!relative) {
            std::string name = config.strProposed;
            StripDirectory(name);
            m_strInitialName = name;
        }
    }
    // Such a start falls back to the root. A missing "save\old" opens "save" if that exists, else
    // the root.
    if (HasParentComponent(start) || IsAbsoluteGamePath(start)) start.clear();
    while (!FolderExists(start)) start = ParentOf(start);
    m_strFolder = start;
    Refresh();
}

std::string cFileBrowser::Text(const char* japanese, const char* english) const
{
    return m_Config.bEnglish ? english : japanese;
}

std::string cFileBrowser::Join(const std::string& name) const
{
    // In the root the name stands alone; a leading backslash would stop the path from being
    // relative.
    return m_strFolder.empty() ? name : m_strFolder + "\\" + name;
}

void cFileBrowser::Refresh()
{
    m_vEntries.clear();
    std::vector<sFileEntry> folders, files;
    const std::optional<std::string> host = m_strFolder.empty() ? std::optional<std::string>(GameRoot())
                                                                : HostPath(m_strFolder);
    // With an error code a folder that cannot be read ends the loop instead of throwing, and what
    // was listed so far is kept.
    std::error_code ec;
    if (host) {
        for (std::filesystem::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string onDisk = it->path().filename().string();
            sFileEntry entry;
            // Kept apart from the loop's code, so that an entry whose type cannot be read is
            // skipped without ending the listing.
            std::error_code typeEc;
            entry.bFolder = it->is_directory(typeEc);
            if (!entry.bFolder && !it->is_regular_file(typeEc)) continue;
            // A save under way (or one cut off) is nobody's file to pick.
            if (!entry.bFolder && IsWriteTemporaryName(onDisk)) continue;
            if (auto sjis = Utf8ToSjis(onDisk)) {
                entry.strName = *sjis;
            } else if (!DecodeUtf8(onDisk) && SjisToUtf8(onDisk)) {
                entry.strName = onDisk;   // a name stored in Shift-JIS on disk
            } else {
                // The lossy name is for display only: it may not lead back to the file, so
                // ChooseEntry refuses the entry.
                entry.strName = Utf8ToSjisLossy(onDisk);
                entry.bUsable = false;
            }
            // Folders are listed whatever the patterns say, or the player could not reach the
            // files inside them.
            if (entry.bFolder) {
                folders.push_back(entry);
            } else if (std::any_of(m_Config.vPatterns.begin(), m_Config.vPatterns.end(),
                                   [&](const std::string& p) { return MatchesFilePattern(entry.strName, p); })) {
                files.push_back(entry);
            }
        }
    }
    std::sort(folders.begin(), folders.end(), LessFolded);
    std::sort(files.begin(), files.end(), LessFolded);
    // The root gets no ".." entry, so the list offers no way above it.
    if (!m_strFolder.empty()) {
        sFileEntry parent;
        parent.strName = "..";
        parent.bFolder = true;
        parent.bParent = true;
        m_vEntries.push_back(parent);
    }
    m_vEntries.insert(m_vEntries.end(), folders.begin(), folders.end());
    m_vEntries.insert(m_vEntries.end(), files.begin(), files.end());
}

bool cFileBrowser::Up()
{
    if (m_strFolder.empty()) return false;
    m_strFolder = ParentOf(m_strFolder);
    Refresh();
    return true;
}

bool cFileBrowser::EnterFolder(const std::string& name)
{
    // Built before Refresh empties the entries, since the name may refer to one of them. If the
    // folder is missing, both folder and list stay as they were.
    const std::string path = Join(name);
    if (!GameDirectoryExists(path)) return false;
    m_strFolder = path;
    Refresh();
    return true;
}

eFileChoice cFileBrowser::ChooseEntry(size_t index, std::string& path, std::string& message)
{
    message.clear();
    if (index >= m_vEntries.size()) return eFileChoice::Refused;
    // This reference dies when Up or EnterFolder rebuilds the list, so those branches return at
    // once.
    const sFileEntry& entry = m_vEntries[index];
    if (!entry.bUsable) {
        message = Text("このファイル名はゲームで扱えない文字を含むため選べません。",
                       "This name has characters the game cannot use, so it cannot be chosen.");
        return eFileChoice::Refused;
    }
    if (entry.bParent) {
        Up();
        return eFileChoice::EnteredFolder;
    }
    if (entry.bFolder) {
        const std::string name = entry.strName;
        return EnterFolder(name) ? eFileChoice::EnteredFolder : eFileChoice::Refused;
    }
    return Choose(entry.strName, path, message);
}

// A refusal with an empty message is one without an explanation, as for an empty name. The path is
// final with Chosen; with ConfirmOverwrite the player must still agree.
eFileChoice cFileBrowser::Choose(const std::string& sjisName, std::string& path, std::string& message)
{
    message.clear();
    std::string name = sjisName;
    if (name.empty()) return eFileChoice::Refused;
    if (name == "..") {
        Up();
        return eFileChoice::EnteredFolder;
    }
    // The backslash is looked for as a single byte, so a name with 表 is accepted. A lone "." would
    // mean the current folder.
    if (HasSingleByte(name, "\\/:*?\"<>|") || name == "." || name.find('\0') != std::string::npos) {
        message = Text("ファイル名に使えない文字が含まれています。",
                       "The file name contains characters that cannot be used.");
        return eFileChoice::Refused;
    }
    // The name of a listed folder opens it, when saving too, and before an extension could be
    // added to it.
    for (const sFileEntry& entry : m_vEntries)
        if (entry.bFolder && !entry.bParent && GameNamesEqual(entry.strName, name))
            return EnterFolder(entry.strName) ? eFileChoice::EnteredFolder : eFileChoice::Refused;
    if (m_Config.bSave) {
        // With the default extension "dat", "slot1" becomes "slot1.dat", while a name with a dot
        // of its own is kept. This precedes FitSaveName so that shortening spares the extension.
        if (!HasSingleByte(name, ".") && !m_Config.strDefaultExt.empty()) name += "." + m_Config.strDefaultExt;
        FitSaveName(name);
        path = Join(name);
        // Tested again because the added extension or the shortening may have produced the name of
        // a folder.
        if (GameDirectoryExists(path)) return EnterFolder(name) ? eFileChoice::EnteredFolder : eFileChoice::Refused;
        return GameFileExists(path) ? eFileChoice::ConfirmOverwrite : eFileChoice::Chosen;
    }
    path = Join(name);
    if (!GameFileExists(path)) {
        // Cleared so that a refused name is not left behind as a result.
        path.clear();
        message = name + Text("\nファイルが見つかりません。", "\nThe file was not found.");
        return eFileChoice::Refused;
    }
    return eFileChoice::Chosen;
}

std::string cFileBrowser::OverwriteQuestion(const std::string& path) const
{
    std::string name = path;
    StripDirectory(name);
    return name + Text(" は既に存在します。\n上書きしますか？", " already exists.\nDo you want to replace it?");
}

} // namespace tv
