// What the program offers the modules it loads (the Qt module). The program
// is built with hidden visibility: only declarations marked MORUKA_API are
// exported, and a test fails when the module needs anything else.
#pragma once
#define MORUKA_API __attribute__((visibility("default")))
