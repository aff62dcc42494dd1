#include "SysUtilities/TextBytes.h"

bool UnkeptTextByte(int c) { return c == '\r' || c == 127; }

bool TextByteKept(unsigned char c) { return c != 0 && c != '\n' && !UnkeptTextByte(c); }
