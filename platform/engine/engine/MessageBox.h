// The native message box. It shows nothing here and never blocks: every box
// is recorded, and a test or the host can listen.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kite {

struct MessageBoxRecord {
    std::string title;
    std::string text;
};

void MessageBox(const char* text, const char* title);

class MessageBoxRecorder {
public:
    static MessageBoxRecorder* getInstance();
    void record(const std::string& title, const std::string& text);
    std::vector<MessageBoxRecord> records() const;
    void clear();
    void setListener(std::function<void(const MessageBoxRecord&)> fn);

private:
    std::vector<MessageBoxRecord> records_;
    std::function<void(const MessageBoxRecord&)> listener_;
};

}  // namespace kite
