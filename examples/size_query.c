/* A value of any length through the UTF-8 names: ask for its size, then
 * copy it. */
#include <stdio.h>
#include <stdlib.h>
#include <tamsel_c.h>

int main(void) {
    static const char text[] = "[server]\nurl = https://example.org/a/path/longer/than/the/buffer/one/guessed\n";
    void* ini = tamsel_open_bytes(text, sizeof text - 1);
    size_t length = 0;
    char* url;
    tamsel_get_utf8(ini, "server", "url", NULL, 0, &length); /* 0, TAMSEL_ERROR_BUFFER_TOO_SMALL */
    url = malloc(length + 1);
    if (url && tamsel_get_utf8(ini, "server", "url", url, length + 1, &length)) /* 1 */
        printf("%s (%lu bytes)\n", url, (unsigned long)length);
    else
        printf("%s\n", tamsel_error_message(tamsel_last_error(NULL)));
    free(url);
    tamsel_close(ini);
    return url ? 0 : 1;
}
