#pragma once

class QApplication;
class TForm1;

// The ends that leave no room for the close check's question: SIGTERM, SIGHUP and SIGINT (a
// logout, a closed terminal, Ctrl+C) and a session end that allows no interaction. Each keeps the
// modified letter for the next start; a signal then ends the program as the close does, from the
// event loop (the handler itself only writes a byte to a pipe).
void endAsTheSystemAsks(QApplication &app, TForm1 &form);

// A signal came before the event loop ran: the program ends without entering it.
bool endRequested();
