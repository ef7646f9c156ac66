/* A shared object that does not export CdbIoControl. */
int NotTheDecoderEntryPoint(void);
int NotTheDecoderEntryPoint(void) {
    return 1;
}
