/*
 * Reads typed values out of one JSON object and turns each fault into an AssetError. A reader
 * first looks its key up through find or required, then passes the value to a check that tests the
 * type before converting. The JSON object is held by reference, so it must outlive the reader.
 */
#include "common/DataFields.h"

#include <cstdint>
#include <limits>

namespace cf {

float DataFields::numberFrom0(const char* key) const {
    const Json& v = required(key);
    // The range is tested as a double, before narrowing: 1e39 is above the largest float and fails
    // here.
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > std::numeric_limits<float>::max())
        fail(key, "must be a number from 0");
    return v.get<float>();
}

std::vector<int> DataFields::counts(const char* key) const {
    const Json& v = required(key);
    if (!v.is_array()) fail(key, "must be a list of whole numbers");
    std::vector<int> out;
    // An empty list gives an empty vector; one bad item fails the whole list, reported under the
    // list's key.
    for (const Json& item : v) out.push_back(count(key, item));
    return out;
}

void DataFields::fail(const char* key, const std::string& problem) const {
    throw AssetError(where_ + ": '" + key + "' " + problem);
}

const Json* DataFields::find(const char* key) const {
    const auto it = object_.find(key);
    // Null counts as absent here, but required lets it through, so a mandatory null field fails
    // its type check instead.
    return it == object_.end() || it->is_null() ? nullptr : &*it;
}

const Json& DataFields::required(const char* key) const {
    const auto it = object_.find(key);
    if (it == object_.end()) fail(key, "is missing");
    return *it;
}

std::string DataFields::text(const char* key, const Json& v) const {
    if (!v.is_string()) fail(key, "must be a text");
    return v.get<std::string>();
}

bool DataFields::flag(const char* key, const Json& v) const {
    if (!v.is_boolean()) fail(key, "must be true or false");
    return v.get<bool>();
}

int DataFields::count(const char* key, const Json& v) const {
    // 2147483648, one past the largest int, is rejected here before get<int> could narrow it.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > std::numeric_limits<int>::max())
        fail(key, "must be a whole number from 0");
    return v.get<int>();
}

} // namespace cf
