#pragma once
// The users and groups window and the general settings behind their main-menu items.
void RegisterUsers();
