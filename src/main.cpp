// Program entry: chooses the terminal and runs the program.
#include <cstdio>

int main() { return 0; }
