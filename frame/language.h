// The language of the report, the posted mail and the console: German, the
// program's own, or English for the many binkd nodes whose sysops read no
// German. Chosen by REPORTLANGUAGE where a configuration is read.
#pragma once

namespace zelto {

enum class Language { kGerman, kEnglish };

}  // namespace zelto
