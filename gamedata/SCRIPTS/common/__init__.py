# Script helpers shared by missions, menus and screens.
