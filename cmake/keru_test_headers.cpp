// The source of the program that builds the tests' shared precompiled header: it has no
// cases of its own.
