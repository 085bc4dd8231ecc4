#pragma once
// Registers the floor plan at start: its frame class, by the name the main form creates it
// by, and what it asks of the session it runs in (connection, user, settings, rights).
void RegisterFloorPlan();
