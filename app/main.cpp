#include "app/App_Start.h"
#include "app/Register_MainForm.h"

int main() { return RunTorvaneServer(MainFormStartOptions()); }
