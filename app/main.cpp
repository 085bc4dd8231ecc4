#include "app/App_Start.h"
#include "app/Register_Bill.h"

int main() {
    RegisterBill();
    return RunTorvaneServer({});
}
