/*
 * Turns a compiler's encoded type name into its readable spelling, or returns it unchanged when
 * that fails.
 */
#include "foundation/singletons/TypeNames.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace VeltoEngine::detail {

std::string DemangledTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates with malloc, hence std::free.
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

}  // namespace VeltoEngine::detail
