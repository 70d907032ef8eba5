/* A loadable library without the media module's entry. */
int korvex_not_a_player(void) { return 0; }
