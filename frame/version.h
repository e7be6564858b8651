// The program's name and version, as the title, the run log, the PID line of
// a netmail and the tearline of the report show it.
#pragma once

#include <string_view>

namespace zelto {

inline constexpr std::string_view kVersion = "Zelto/2 V0.03i";

}  // namespace zelto
