#pragma once
// Wires the table bill form to the floor plan's table menu.
void RegisterBill();
