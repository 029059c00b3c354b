/*
 * Supplies the maker's website and download page as strings, each replaceable by a macro defined
 * at build time.
 */
#pragma once
#include <juce_core/juce_core.h>
#ifndef HALVORIN_MAKER_WEBSITE
 /* Used only when the build defines no value of its own. */
 #define HALVORIN_MAKER_WEBSITE "https://www.halvorin-audio.example/"
#endif
#ifndef HALVORIN_DOWNLOAD_PAGE
 #define HALVORIN_DOWNLOAD_PAGE "https://www.halvorin-audio.example/downloads/"
#endif
namespace halvorin {
inline juce::String makerWebsite() { return HALVORIN_MAKER_WEBSITE; }
inline juce::String makerDownloadPage() { return HALVORIN_DOWNLOAD_PAGE; }
}
