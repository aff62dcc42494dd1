// The source of the library that builds the kerugui libraries' shared precompiled header: it
// has no code of its own.
