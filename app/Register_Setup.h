#pragma once
// Wires the setup forms (customers, tables, table types) to the main menu, to the bill's
// new-customer button and to the floor plan's "Edit Table".
void RegisterSetup();
