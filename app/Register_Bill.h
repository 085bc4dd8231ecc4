#pragma once
// Wires the table bill form to the floor plan's table menu, and the items editor, the
// delivery order and the orders list to the main menu.
void RegisterBill();
