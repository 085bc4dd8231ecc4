#pragma once
// The table icons of the setup forms: files/Graphics/<set>/Table_<nn>.ico under the program
// folder, one picture per icon number in each set ("Rent" for the types and the icon picker,
// "Large" for the tables list), and the icon picker's grid of 48-pixel icons, 8 to a row.
#include <string>

// "/files/Graphics/<Set>/Table_<nn>.ico" for the browser; throws std::runtime_error naming the
// file when the icon is not there.
std::string TableIconUrl(const std::string& Set, int Number);
// The number of .ico files of the set.
int TableIconCount(const std::string& Set);

// Where the picker puts icon Number (1-based): X, Y of the 48-pixel image.
void IconCellPosition(int Number, int& X, int& Y);
// Where the picker's 56-pixel marker stands for icon Number (the first icon for 0 or less).
void IconMarkerPosition(int Number, int& Left, int& Top);
