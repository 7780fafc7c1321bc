// A story script (".sc", resource type 5) read into its command list, with
// every count, length and offset checked against the bytes there are.
//
//   StoryScript script;
//   if (!script.read(bytes, size))                       // size: the whole buffer
//       Print_Msg(2, __FILE__, __LINE__, "%s", script.errorText().c_str());
//   for (const ScriptCommand& c : script.commands())
//       if (c.opcode == SCRIPT_MSG) show(c.text);
//
// The format (little-endian): int16 size S, then S bytes of commands. A
// command is an int16 opcode followed by its operands: int16 numbers (for
// colours only the low byte counts) and strings, each an int16 length L
// (0..32767) and L bytes without terminator. Of a string only the first
// 255 bytes are kept, cut before a UTF-8 character that does not fit whole
// and at a zero byte; the reader always moves past all L bytes.
//
// What is accepted:
// - bytes after the S bytes of commands (copies the download queue stored
//   before it kept exactly the server's bytes end in the reply's zero, and
//   the resource manager's load hands a zero after the bytes);
// - a stream without END: it ends after the last command that starts
//   inside the S bytes, as at END (such a command is read whole, as the
//   player always has); anything after an END is never read;
// - an opcode outside the table: the list ends with it (its operands cannot
//   be told, so nothing after it is read), and the player plays up to it,
//   then logs "Script type error" and finishes (isKnown).
// What is damaged, and then read() is false and the list empty: a buffer
// too short for S, S negative or larger than the bytes after it, an opcode,
// operands, a string length or string bytes running past the end of the
// buffer, and a negative string length.
//
// Durations. WAIT counts frames of 1/30 s. A SHAKE is three moves of
// step x 0.1 s each, `count` times: step x 0.3 x count seconds. A JUMP's
// seconds operand is counted in units of 0.3 s per jump: the portrait
// makes `jumps` jumps of seconds x 0.3 s each, seconds x 0.3 x jumps in
// all, so a jump waits as long outside a concurrent block as it counts
// inside one. Fades, slides and the background change take 0.7 s.
//
// Plain code without the engine; any thread, one object per thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum ScriptOpcode : int {
    SCRIPT_END = -1,
    SCRIPT_DISP = 1,
    SCRIPT_MSG = 2,
    SCRIPT_CLEAR = 3,
    SCRIPT_SHAKE = 4,
    SCRIPT_SHAKE_END = 5,
    SCRIPT_FIN = 6,
    SCRIPT_FOUT = 7,
    SCRIPT_SIN = 8,
    SCRIPT_SOUT = 9,
    SCRIPT_DOUT = 10,
    SCRIPT_DIN = 11,
    SCRIPT_TALK = 12,
    SCRIPT_SE = 13,
    SCRIPT_BGM = 14,
    SCRIPT_WAIT = 15,
    SCRIPT_CONC_START = 16,
    SCRIPT_CONC_END = 17,
    SCRIPT_NAME = 18,
    SCRIPT_JUMP = 19,
    SCRIPT_JUMP_END = 20,
    SCRIPT_DISPOFF = 21,
    SCRIPT_DISP2 = 22,  // a second code of DISP
    SCRIPT_TALKWIN = 23,
    SCRIPT_STARTSKIP = 24,
    SCRIPT_ENDSKIP = 25,
};

// The targets operand: which of the background and the three portrait
// slots a command acts on; 15 selects a command's "all" form.
enum ScriptTargetFlags : int {
    SCRIPT_TARGET_BG = 1 << 0,
    SCRIPT_TARGET_CHARA0 = 1 << 1,
    SCRIPT_TARGET_CHARA1 = 1 << 2,
    SCRIPT_TARGET_CHARA2 = 1 << 3,
    SCRIPT_TARGET_ALL = 15,
};

// One command as read. Numbers in file order (the table below), unused
// ones 0; text for the commands with a string operand.
//
// | opcode             | value[0] | value[1] | value[2]  | value[3] | text  |
// |--------------------|----------|----------|-----------|----------|-------|
// | DISP, DISP2        | targets  |          |           |          | image |
// | MSG, NAME          |          |          |           |          | text  |
// | SE, BGM            |          |          |           |          | file  |
// | SHAKE              | targets  | count    | amplitude | step     |       |
// | JUMP               | targets  | jumps    | height    | seconds  |       |
// | SIN, SOUT          | targets  | side     |           |          |       |
// | DOUT, DIN          | red      | green    | blue      |          |       |
// | FIN, FOUT, SHAKE_END, JUMP_END, DISPOFF | targets |   |          |       |
// | TALK (speaker), TALKWIN (kind), WAIT (frames) | value |    |          |       |
struct ScriptCommand {
    int opcode = SCRIPT_END;
    int16_t value[4] = {0, 0, 0, 0};
    std::string text;
    int offset = 0;  // of the opcode, from the buffer's start
    int length = 0;  // bytes of opcode and operands
};

class StoryScript {
public:
    enum Error {
        ERROR_NONE = 0,
        ERROR_NO_SIZE,        // fewer than 2 bytes
        ERROR_BAD_SIZE,       // S negative or past the buffer
        ERROR_CUT_OPCODE,     // one byte left where an opcode starts
        ERROR_CUT_OPERANDS,   // numbers or a string length past the buffer
        ERROR_BAD_LENGTH,     // a negative string length
        ERROR_CUT_STRING,     // string bytes past the buffer
    };

    static constexpr unsigned kMaxText = 255;
    // Operand sizes and durations of the format.
    static constexpr float kFadeSeconds = 0.7f;
    static constexpr float kFramesPerSecond = 30.0f;
    static constexpr float kShakeMoveSeconds = 0.1f;  // per step, three moves a shake
    static constexpr float kJumpUnitSeconds = 0.3f;   // per unit of seconds, per jump

    // Reads a whole buffer (null or empty: damaged). True when the script
    // is sound; otherwise the command list is empty and error() says why.
    bool read(const unsigned char* bytes, size_t length);

    const std::vector<ScriptCommand>& commands() const { return commands_; }
    // S as read (0 before a read or after a damaged one).
    int streamSize() const { return streamSize_; }
    Error error() const { return error_; }
    // Where the damage was found (bytes from the buffer's start).
    int errorOffset() const { return errorOffset_; }
    // One line for the diagnostic log: what the damage is and where.
    std::string errorText() const;

    // The opcode's table entry: how many numbers come first, and whether a
    // string follows. False for a code outside the table.
    static bool operandLayout(int opcode, int& numbers, bool& string);
    // The opcode is in the table (END included).
    static bool isKnown(int opcode);
    // The seconds a command's effect lasts, counted as a concurrent block
    // counts it: 0.7 for DISP, FIN, FOUT, SIN, SOUT, DIN and DOUT, frames /
    // 30 for WAIT, step x 0.3 x count for SHAKE, seconds x 0.3 x jumps for
    // JUMP (negative products count 0), 0 for the rest.
    static float effectSeconds(const ScriptCommand& command);

private:
    void fail(Error error, int offset);

    std::vector<ScriptCommand> commands_;
    int streamSize_ = 0;
    Error error_ = ERROR_NONE;
    int errorOffset_ = 0;
};
