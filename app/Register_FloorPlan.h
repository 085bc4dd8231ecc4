#pragma once
// Registers the floor plan at start: its frame class, by the name the main form creates it by.
void RegisterFloorPlan();
