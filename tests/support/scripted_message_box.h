#pragma once
// The box backend of the tests: answers from a queue (the default answer once it is
// empty) and records every box shown.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/message_box.h"

namespace tv {

class cScriptedMessageBox : public cMessageBoxBackend {
public:
    struct Shown {
        std::string m_strText;      // Shift-JIS
        std::string m_strCaption;   // Shift-JIS
        int m_nType = 0;
    };

    // echo: also write each box to stderr (UTF-8), as a headless run logs them.
    explicit cScriptedMessageBox(bool echo = false) : m_bEcho(echo) {}

    int Show(const std::string& sjisText, const std::string& sjisCaption, int type) override;

    void PushAnswer(int answer);
    void Answer(int answer) { PushAnswer(answer); }
    std::vector<Shown> Boxes() const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> Captions() const;
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::deque<int> m_Answers;
    std::vector<Shown> m_Boxes;
    bool m_bEcho;
};

} // namespace tv
