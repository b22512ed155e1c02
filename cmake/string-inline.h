// Forced in front of every Windows source: the library's std::string members are compiled
// into our objects, where --gc-sections keeps only the ones we call, instead of coming from
// the library's one object that holds all of them (30 KB of SETUP.EXE with its unwind data).
// -1 is the library's own setting for exactly that (it uses it for its assertion mode).
#pragma once
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
