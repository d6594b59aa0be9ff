#pragma once
// The one way an error ends the run: every end the player did not choose says why.
// EndRunWithError writes the reason to the report log (and the diagnostic log), shows
// it in an error box (the game window's, or the small window before it; the box
// service also writes it to stderr) and asks for the fatal close. Only the first end
// of a run shows its box: further faults met before the close is handled go to the
// logs. Any thread may call it; an end met while a band of a frame is drawn shows its
// box with the close (ExplainFailedRunIfSilent), since the band's thread may not wait.
#include <functional>
#include <string>

namespace tv {

void EndRunWithError(const std::string& reason);
void EndRunWithErrorF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True once an end showed its reason.
bool EndReasonShown();

// At the close of a failed run: the box of an end met while drawing a band, or, for a
// run that fails without having shown any error box (an end that gave no reason), one
// that says where to read more.
void ExplainFailedRunIfSilent();

// Where play is (the stage and the character whose turn it is), added to the reason
// of an end met there. The play layer installs it; it answers empty where it does not
// know (another thread than the one that plays, no stage).
void SetEndPlaceProvider(std::function<std::string()> provider);
// The place, then the notes of this thread (cEndNote), one a line.
std::string EndPlaceText();
// The reason, then EndPlaceText on the lines below it: what an end's box says.
std::string WithEndPlace(const std::string& reason);

// A fault that play goes on after (an expression a code command cannot evaluate): an
// error box (ErrorBoxF's text) with the place and the notes below it, as an end's box
// has them. A command run every frame meets its fault every frame and the box waits for
// the player: the same fault (the same format) at the same place with the same notes is
// shown, and written to the report log, once in a run.
void PlaceErrorBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What this thread is doing for the scope of the note (the expression a code command
// evaluates), added to the reason of an end met meanwhile after the place, so that the
// author can find what ran into it. Notes nest: an inner one follows the outer.
class cEndNote {
public:
    explicit cEndNote(std::string text);
    ~cEndNote();
    cEndNote(const cEndNote&) = delete;
    cEndNote& operator=(const cEndNote&) = delete;

    // This thread's notes, outer first, one a line; empty when there is none.
    static std::string ThreadNotes();

private:
    std::string m_strText;
    cEndNote* m_pOuter;
};

// Tests only: forget that an end was shown and which faults' boxes were
// (ResetCloseRequestsForTest does it too).
void ResetRunEndForTest();

} // namespace tv
