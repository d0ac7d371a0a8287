// Body of the small executables that carry the version-information fixtures.
int main() {
    return 0;
}
