#pragma once
// The users and groups window behind its main-menu item.
void RegisterUsers();
