// durnix-batch: the program entry (the run itself follows with the writers).
int main() { return 0; }
