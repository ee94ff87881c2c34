// The DDC/CI tests' capture helpers, built into this executable as well.
#include "Platform/DDC/DDCTestDesk.cpp"
