/*
 * Answers message boxes from a queue and keeps a record of them for the test to inspect. Show
 * appends the box and takes the next answer, while the test queues answers and reads copies of the
 * record. One mutex guards both the queue and the record, so boxes may be shown from other threads
 * than the test's.
 */
#include "support/scripted_message_box.h"

#include <cstdio>

#include "base/sjis.h"

namespace tv {

int cScriptedMessageBox::Show(const std::string& sjisText, const std::string& sjisCaption, int type)
{
    int answer;
    {
        // Recording and taking the answer share one lock, so answers queued beforehand go to boxes
        // in recorded order. It is released before the echo, keeping output outside the lock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Boxes.push_back({sjisText, sjisCaption, type});
        if (m_Answers.empty()) {
            answer = DefaultBoxAnswer(type);
        } else {
            answer = m_Answers.front();
            m_Answers.pop_front();
        }
    }
    if (m_bEcho) {
        std::string line = "[box " + SjisToUtf8Lossy(sjisCaption) + "] " + SjisToUtf8Lossy(sjisText) +
                           " -> " + std::to_string(answer) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return answer;
}

void cScriptedMessageBox::PushAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Answers.push_back(answer);
}

// The copy stays valid while further boxes are shown.
std::vector<cScriptedMessageBox::Shown> cScriptedMessageBox::Boxes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Boxes;
}

size_t cScriptedMessageBox::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Boxes.size();
}

// Unused answers go too, so the next box gets its default unless a new answer is pushed.
void cScriptedMessageBox::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Boxes.clear();
    m_Answers.clear();
}

std::vector<std::string> cScriptedMessageBox::Texts() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> texts;
    for (const Shown& box : m_Boxes) texts.push_back(box.m_strText);
    return texts;
}

std::vector<std::string> cScriptedMessageBox::Captions() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> captions;
    for (const Shown& box : m_Boxes) captions.push_back(box.m_strCaption);
    return captions;
}

} // namespace tv
