#pragma once
// Wires the table bill form to the floor plan's table menu, and the items editor and the
// delivery order to the main menu.
void RegisterBill();
