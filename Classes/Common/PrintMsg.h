// The game's diagnostic log. Every line goes to "DebugLog.txt" in the
// documents directory; serious lines also open the native message box and
// are posted to the game server's "errors" path.
//
//   Print_Msg(2, __FILE__, __LINE__, "no master row for card %d", cardId);
//   Print_Msg(4, __FILE__, __LINE__, "dl = %s", name);   // outside text is an argument
//
// | level | line                                        | box     | posted         |
// |-------|---------------------------------------------|---------|----------------|
// | 1     | "[FATAL] [file line n] message [d-m h:mi]"  | "FATAL" | always         |
// | 2     | "[ERROR] [file line n] message [d-m h:mi]"  | "ERROR" | always         |
// | 3     | "[WARN] [file line n] message [d-m h:mi]"   | -       | acc_type bit 0 |
// | 4     | "[LOG] message [d-m h:mi]"                  | -       | acc_type bit 0 |
// | other | "message [d-m h:mi]\r\n"                    | "Msg"   | acc_type bit 0 |
//
// Guarantees:
// - The format is a constant of the caller (checked by the compiler); texts
//   from outside are arguments, never the format.
// - No line written, shown or posted holds a registered secret (the session
//   id, the device key): each occurrence reads "***".
// - A line written while a post is under way on the same thread (say, the
//   post's own failure) is logged but not posted again.
// - The file is opened once, appended to and never truncated, under a lock:
//   any thread may log.
#pragma once
#include <atomic>
#include <functional>
#include <string>

// The player's account type from the server's user object; when its lowest
// bit is set every line is posted. 0 at start.
extern std::atomic<int> iAccType;

void Print_Msg(int level, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The source path that the log lines of a file of Classes name, in the form
// the shipped build's lines carry (the path as its build saw it):
//   const char* const kSource = PRINT_MSG_SOURCE("Common/UtilFunc");   // "jni/../../Classes/Common/UtilFunc"
//   Print_Msg(2, kSource, __LINE__, "...");
#define PRINT_MSG_SOURCE(path) "jni/../../Classes/" path
// Appends formatted text to the log file at once; false when the file cannot
// be opened (the next call tries again) or the write fails.
bool Write_Msg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Posts one line to "errors" as {"error": line} through the registered
// sender and waits; the answer is ignored. Nothing for a null line.
void Send_Msg(const char* line);

class PrintMsg {
public:
    // The blocking POST of the game-server client: path relative to the game
    // server's base URL ("errors"), body the JSON text. Until the client
    // registers one, posts go nowhere. Empty function: none.
    using Sender = std::function<void(const char* path, const std::string& body)>;
    static void setSender(Sender sender);

    // Masks value in every later line; name identifies the secret so that a
    // new value replaces the old ("session_id", "uuid"). An empty or null
    // value forgets the secret.
    static void setSecret(const char* name, const char* value);
    static void clearSecrets();

    // The longest message and line kept; longer ones are cut (on a UTF-8
    // character boundary).
    static constexpr unsigned kMaxMessage = 5119;
    static constexpr unsigned kMaxLine = 5247;

    // Closes the log file; the next line opens it again (for tests that move
    // the documents directory).
    static void closeLogFile();
};
