// An ordered name/value map (byte-wise order of names, case-sensitive, one
// value per name): request headers, response headers and form fields.
//
//   zephraBase::Net::WebHeaderCollection h;
//   h.set("Accept", "application/json");
//   h.storeCombinedHttpHeader("Content-Length: 12\r\n");
//   int64_t n = h.getInt64("Content-Length", -1);   // 12
//
// Not locked: one thread at a time (a request's owner, then its transfer).
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace zephraBase {
namespace Net {

class WebHeaderCollection {
public:
    typedef std::map<std::string, std::string> Map;
    typedef Map::const_iterator const_iterator;

    virtual ~WebHeaderCollection();
    // Removes every pair.
    virtual void dispose();
    // Sets (or replaces) the value of name; true.
    virtual bool set(const std::string& name, const std::string& value);
    // The position of name, elementsEnd() when absent.
    virtual const_iterator get(const std::string& name) const;
    virtual bool containsKey(const std::string& name) const;
    virtual std::string getString(const std::string& name, const std::string& fallback) const;
    // Decimal value of name; fallback when absent or not a number.
    virtual int getInt(const std::string& name, int fallback) const;
    virtual int64_t getInt64(const std::string& name, int64_t fallback) const;
    // Appends the pairs as name=value joined by "&", in map order, unescaped.
    virtual void getCombinedString(std::string& out) const;
    // Stores one "Name: value" header line (at most 8191 characters of it,
    // trailing spaces and line ends dropped, leading spaces of the value
    // skipped). A line without ":" (a status line) stores nothing: null.
    // Otherwise the stored pair.
    virtual const Map::value_type* storeCombinedHttpHeader(const char* line);
    virtual size_t count() const;
    virtual const_iterator elementsBegin() const;
    virtual const_iterator elementsEnd() const;

private:
    Map map_;
};

}  // namespace Net
}  // namespace zephraBase
