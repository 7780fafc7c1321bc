// Story-script bytes built in a test: the size field, then commands, with
// any field free to be wrong.
//
//   std::string s = ScriptBytes().op(SCRIPT_MSG).text("一").op(SCRIPT_END).bytes();
#pragma once
#include <cstdint>
#include <string>
#include <initializer_list>

class ScriptBytes {
public:
    ScriptBytes& i16(int v) {
        body_ += static_cast<char>(v & 0xff);
        body_ += static_cast<char>((v >> 8) & 0xff);
        return *this;
    }
    ScriptBytes& op(int code) { return i16(code); }
    ScriptBytes& op(int code, std::initializer_list<int> values) {
        i16(code);
        for (int v : values) i16(v);
        return *this;
    }
    ScriptBytes& text(const std::string& t) {
        i16(static_cast<int>(t.size()));
        body_ += t;
        return *this;
    }
    ScriptBytes& size(int s) {
        size_ = s;
        sizeSet_ = true;
        return *this;
    }
    // The whole buffer: the size field (the real size unless set) and the commands.
    std::string bytes() const {
        std::string out;
        const int s = sizeSet_ ? size_ : static_cast<int>(body_.size());
        out += static_cast<char>(s & 0xff);
        out += static_cast<char>((s >> 8) & 0xff);
        return out + body_;
    }

private:
    std::string body_;
    int size_ = 0;
    bool sizeSet_ = false;
};
