// Display text: the programs' texts are written in code page 850 (the
// degree sign is byte 0xF8); a UTF-8 display (the window toolkit, a UTF-8
// console) needs them in UTF-8. The one converter for both programs. It is a
// table built into the program, so no converter module is loaded at run time.
#pragma once

#include <cstddef>

// Every code page 850 byte takes at most this many bytes in UTF-8.
constexpr std::size_t CP850_UTF8_MAX = 3;

// Converts length bytes of code page 850 text into out, which has room for
// `room` bytes, and returns the number of bytes written. Every byte has a
// UTF-8 form: ASCII stays itself, 0x80-0xFF become two or three bytes. A
// character that does not fit whole into the room is left out with the rest;
// room = length * CP850_UTF8_MAX always fits. Nothing is NUL-terminated.
std::size_t Cp850ToUtf8(const char *text, std::size_t length, char *out, std::size_t room);
