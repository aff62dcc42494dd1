#pragma once
// The one byte rule of a text the programs keep and write back into a quoted row of a file
// (a lens file's title, notes and names; a message file's texts): a line break (carriage
// return, line feed) would end the row there, a NUL would cut the text and the byte 127
// (DEL) could not be read again. Every other byte (a tab, an escape, any byte of 128 or more)
// is kept as given. Every reader and writer of such texts asks here.

// A byte no text holds that a reader meets inside one and must refuse, saying so: a carriage
// return or DEL. (A line feed and a NUL end what a reader takes before a text can hold them.)
bool UnkeptTextByte(int c);
// The byte may stand in a kept text: none of the four above.
bool TextByteKept(unsigned char c);
