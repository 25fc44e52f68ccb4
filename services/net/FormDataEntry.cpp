/*
 * Builds a form entry by moving its strings in, and logs an absent value as an error but keeps it.
 */
#include "services/net/FormDataEntry.h"

#include "engine/core/Log.h"

namespace VeltoEngine {

FormDataEntry::FormDataEntry(std::string key_, std::optional<std::string> value_, bool doEncrypt_)
    : key(std::move(key_)), value(std::move(value_)), doEncrypt(doEncrypt_) {
  if (!value) engine::Log::Error("FormDataEntry created with NULL value. Key [" + key + "]");
}

}  // namespace VeltoEngine
