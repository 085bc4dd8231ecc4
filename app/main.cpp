#include "app/App_Start.h"

int main() { return RunTorvaneServer({}); }
