// (placeholder: being written)
int runTivoket(int, char**) { return 0; }
