// The options scene's server texts: the replies it reads and the bodies it
// sends, through the JSON layer (every body is serialized, so quotes,
// backslashes and CJK text arrive as typed).
//
//   SceneOptionCodec::PushList push = SceneOptionCodec::readPush(text);        // at most 8 entries
//   std::string body = SceneOptionCodec::pushUpdateBody(push.entries);
//   SceneOptionCodec::UserReply user = SceneOptionCodec::readUser(text);
//   SceneOptionCodec::AccountReply account = SceneOptionCodec::readAccount(text);
//   SceneOptionCodec::UpdateResult r = SceneOptionCodec::readAccountUpdate(text);
//   if (r.kind == SceneOptionCodec::UpdateResult::Refused) showErrors(r.errors);
//
// Texts taken from replies are cut on a character boundary to the sizes the
// scene holds (127 bytes; the name 80). Plain functions; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace SceneOptionCodec {

constexpr int kMaxPushEntries = 8;
constexpr std::size_t kNameBytes = 127;
constexpr std::size_t kPlayerNameBytes = 80;

// ---- push notifications
struct PushEntry {
    int32_t id = 0;
    std::string name;
    bool permitted = false;
};
// "push_notifications": the first eight elements (an element that is no
// object reads as an empty entry); "id" is a text holding a number.
std::vector<PushEntry> readPush(const char* text);
// {"push_notifications": [{"id": integer, "permitted": boolean}, ...]}
std::string pushUpdateBody(const std::vector<PushEntry>& entries);

// ---- player
struct UserReply {
    std::string name;     // "name", cut to 80 bytes
    int generation = 0;   // "generation", a text holding a number
};
UserReply readUser(const char* text);
// {"generation": integer, "name": text}
std::string userUpdateBody(const std::string& name, int generation);
// The name was refused: the reply is an object whose "valid" is false.
// Anything else (true, no "valid", an empty or unreadable reply) is not.
bool nameRefused(const char* text);

// ---- account
struct Question {
    int32_t id = 0;
    std::string text;
};
struct AccountReply {
    bool parsed = false;          // a non-empty object
    bool hasQuestions = false;    // "secret_questions" not empty
    std::vector<Question> questions;  // at most 10, by position; a non-object element an empty one
    bool hasAccount = false;      // "account" a non-empty object
    std::string email;            // "email", cut to 127 bytes
    int32_t secretQuestion = 0;   // "secret_question", a text holding a number
};
AccountReply readAccount(const char* text);

struct AccountForm {
    std::string email, currentPassword, password, confirmation, answer;
    int32_t question = 0;
};
// {"account": {"email", "password", "password_confirmation",
// "secret_question": integer, "secret_question_answer"}}, and
// "current_password" for a change.
std::string accountBody(const AccountForm& form, bool change);

struct UpdateResult {
    enum Kind {
        Done,        // an object without errors ({} and {"error": []} too)
        Refused,     // an object whose "error" array is not empty
        Unreadable,  // no JSON object at all (a page, an empty text)
    };
    Kind kind = Unreadable;
    std::vector<std::string> errors;  // the texts of "error" (others skipped), each cut to 1023 bytes
};
UpdateResult readAccountUpdate(const char* text);

}  // namespace SceneOptionCodec
