#pragma once
// The backup menu of the main menu and its three forms: backup of a
// database, restore of a backup, creation of a database.

namespace vorel::app {

void MENU_DE_BACKUP();
void FAZER_BACKUP();
void VOLTAR_BACKUP();
void CRIAR_DATABASE();

// Makes MENU_DE_BACKUP the main menu's backup menu.
void installBackupMenu();

}  // namespace vorel::app
