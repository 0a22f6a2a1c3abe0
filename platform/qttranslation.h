#pragma once

// Qt's own texts (message-box buttons, the file and print dialogs) in Japanese, as on the
// Japanese system the program is made for, whatever the locale it is started in. The program's
// own texts are not translated.
void installQtTranslation();
