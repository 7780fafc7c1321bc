// Property lists (the XML form): dictionaries, arrays, strings, numbers,
// booleans, dates and data, as particle files and other engine data use.
//
//   kite::PropertyList p = kite::PropertyList::loadFile("spark.plist");
//   float life = p["particleLifespan"].asFloat();   // 0 when missing
//
// A missing key or a value of another type reads as the asked type's empty
// value. A number that is not finite ("nan", "inf") reads as 0 from asInt and
// asFloat; a finite one beyond the int or float range reads as the nearest
// value in range. Nesting deeper than kMaxDepth, or text that is not a property list,
// gives a null value. Any thread.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kite {

class PropertyList {
public:
    enum Type { Null, String, Real, Integer, Boolean, Array, Dict, Data, Date };

    static PropertyList parse(const std::string& xml);
    // Looked up like every engine file (FileUtils).
    static PropertyList loadFile(const std::string& name);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Null; }
    bool isDict() const { return type_ == Dict; }
    const std::string& asString() const;
    double asDouble() const;
    float asFloat() const;
    int asInt() const;
    bool asBool() const;
    // Elements of an array; members of a dictionary.
    const std::vector<PropertyList>& array() const;
    const std::map<std::string, PropertyList>& dict() const;
    bool has(const std::string& key) const;
    const PropertyList& operator[](const std::string& key) const;

    static constexpr int kMaxDepth = 64;

    static PropertyList makeString(Type t, std::string text);
    static PropertyList makeArray(std::vector<PropertyList> items);
    static PropertyList makeDict(std::map<std::string, PropertyList> members);

private:
    Type type_ = Null;
    std::string text_;  // strings, numbers, dates, base64 data
    bool flag_ = false;
    std::shared_ptr<std::vector<PropertyList>> array_;
    std::shared_ptr<std::map<std::string, PropertyList>> dict_;
};

}  // namespace kite
