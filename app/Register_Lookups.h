#pragma once
// Wires the lookup-list editor and the menu-category editor to the main form's menu items.
void RegisterLookups();
