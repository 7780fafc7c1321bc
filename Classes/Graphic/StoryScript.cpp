/*
 * Decodes a story script's bytes into a command list in one pass, before anything plays. The
 * stream is a 16-bit size, then commands made of a 16-bit opcode, its numbers and, for some, a
 * length and text. One operand table drives both the decoding and the check for known opcodes.
 * Reading either succeeds and leaves the commands, or goes through fail, which leaves none and
 * records the cause and place that errorText reports.
 */
#include "Graphic/StoryScript.h"

#include <cstdio>
#include <cstring>

#include "Common/FixedText.h"
#include "zephra/base/io/ZPByteReader.h"

// Commands carry no length of their own in the stream, so a wrong row here would misplace every
// command after it. The numbers come before the text.
bool StoryScript::operandLayout(int opcode, int& numbers, bool& string) {
    string = false;
    switch (opcode) {
        case SCRIPT_END:
        case SCRIPT_CLEAR:
        case SCRIPT_CONC_START:
        case SCRIPT_CONC_END:
        case SCRIPT_STARTSKIP:
        case SCRIPT_ENDSKIP:
            numbers = 0;
            return true;
        case SCRIPT_DISP:
        case SCRIPT_DISP2:
            numbers = 1;
            string = true;
            return true;
        case SCRIPT_MSG:
        case SCRIPT_SE:
        case SCRIPT_BGM:
        case SCRIPT_NAME:
            numbers = 0;
            string = true;
            return true;
        case SCRIPT_SHAKE:
        case SCRIPT_JUMP:
            numbers = 4;
            return true;
        case SCRIPT_SIN:
        case SCRIPT_SOUT:
            numbers = 2;
            return true;
        case SCRIPT_DOUT:
        case SCRIPT_DIN:
            numbers = 3;
            return true;
        case SCRIPT_SHAKE_END:
        case SCRIPT_FIN:
        case SCRIPT_FOUT:
        case SCRIPT_TALK:
        case SCRIPT_WAIT:
        case SCRIPT_JUMP_END:
        case SCRIPT_DISPOFF:
        case SCRIPT_TALKWIN:
            numbers = 1;
            return true;
        default:
            numbers = 0;
            return false;
    }
}

float StoryScript::effectSeconds(const ScriptCommand& c) {
    float s = 0;
    switch (c.opcode) {
        case SCRIPT_DISP:
        case SCRIPT_DISP2:
        case SCRIPT_FIN:
        case SCRIPT_FOUT:
        case SCRIPT_SIN:
        case SCRIPT_SOUT:
        case SCRIPT_DIN:
        case SCRIPT_DOUT:
            s = kFadeSeconds;
            break;
        case SCRIPT_WAIT:
            s = c.value[0] / kFramesPerSecond;
            break;
        case SCRIPT_SHAKE:
            // One shake is three moves: step 2 and count 3 last 2 x 3 x 3 = 18 times
            // kShakeMoveSeconds.
            s = c.value[3] * kShakeMoveSeconds * 3 * c.value[1];
            break;
        case SCRIPT_JUMP:
            s = c.value[3] * kJumpUnitSeconds * c.value[1];
            break;
        default:
            break;
    }
    // Operands are signed, so a negative count or wait would give a negative time; it becomes 0.
    return s > 0 ? s : 0;
}

// Drops the commands already decoded, so a damaged script is never half kept. The offset is the
// start of the damaged command, or 0 for a bad size.
void StoryScript::fail(Error error, int offset) {
    commands_.clear();
    streamSize_ = 0;
    error_ = error;
    errorOffset_ = offset;
}

bool StoryScript::read(const unsigned char* bytes, size_t length) {
    commands_.clear();
    streamSize_ = 0;
    error_ = ERROR_NONE;
    errorOffset_ = 0;
    if (!bytes || length < 2) {
        fail(ERROR_NO_SIZE, 0);
        return false;
    }
    zephraBase::IO::ByteReader in(bytes, length);
    const int size = in.i16();
    // The size excludes its own two bytes: a 12-byte buffer allows at most 10. Bytes beyond the
    // size are accepted, and size 0 gives an empty script that still succeeds.
    if (size < 0 || static_cast<size_t>(size) > in.remaining()) {
        fail(ERROR_BAD_SIZE, 0);
        return false;
    }
    // Offsets are from the buffer's start. A command that starts inside the
    // stream [2, end) is read whole, as the player has always done; every
    // read is bounded by the buffer.
    const size_t end = 2 + static_cast<size_t>(size);
    while (in.position() < end) {
        ScriptCommand c;
        c.offset = static_cast<int>(in.position());
        c.opcode = in.i16();
        if (!in.ok()) {
            fail(ERROR_CUT_OPCODE, c.offset);
            return false;
        }
        int numbers = 0;
        bool string = false;
        if (!operandLayout(c.opcode, numbers, string)) {
            // Its operands cannot be told: the script ends here, and the
            // player stops at this command ("Script type error").
            c.length = 2;
            commands_.push_back(std::move(c));
            break;
        }
        for (int i = 0; i < numbers; ++i) c.value[i] = in.i16();
        const int textLength = string ? in.i16() : 0;
        if (!in.ok()) {
            fail(ERROR_CUT_OPERANDS, c.offset);
            return false;
        }
        // Must come before the cast to size_t, which would turn -1 into a huge count.
        if (textLength < 0) {
            fail(ERROR_BAD_LENGTH, c.offset);
            return false;
        }
        const uint8_t* at = nullptr;
        if (!in.take(static_cast<size_t>(textLength), &at)) {
            fail(ERROR_CUT_STRING, c.offset);
            return false;
        }
        if (textLength > 0) {
            const char* text = reinterpret_cast<const char*>(at);
            // The text stops at its first zero byte, but its full declared length is consumed: six
            // bytes holding "abc" and three zeros give "abc", and the next command starts after
            // all six.
            size_t kept = 0;
            while (kept < static_cast<size_t>(textLength) && text[kept] != '\0') ++kept;
            c.text.assign(text, FixedText::cutLength(text, kept, kMaxText));
        }
        c.length = static_cast<int>(in.position()) - c.offset;
        const bool last = c.opcode == SCRIPT_END;
        commands_.push_back(std::move(c));
        // Bytes after END are not decoded; a stream without END simply runs to its size.
        if (last) break;
    }
    streamSize_ = size;
    return true;
}

bool StoryScript::isKnown(int opcode) {
    int numbers = 0;
    bool string = false;
    return operandLayout(opcode, numbers, string);
}

std::string StoryScript::errorText() const {
    const char* what = "";
    switch (error_) {
        case ERROR_NONE:
            return std::string();
        case ERROR_NO_SIZE:
            what = "no size";
            break;
        case ERROR_BAD_SIZE:
            what = "size past the end";
            break;
        case ERROR_CUT_OPCODE:
            what = "opcode cut";
            break;
        case ERROR_CUT_OPERANDS:
            what = "operands cut";
            break;
        case ERROR_BAD_LENGTH:
            what = "negative text length";
            break;
        case ERROR_CUT_STRING:
            what = "text cut";
            break;
        default:
            break;
    }
    // The longest line is 16 + 20 + 9 characters plus at most 11 for a 32-bit offset, 56 in all,
    // so it fits.
    char line[96];
    std::snprintf(line, sizeof line, "Script damaged: %s at byte %d", what, errorOffset_);
    return line;
}
