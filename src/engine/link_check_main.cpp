// The program each concern is linked into on its own (holdfast_links_<concern>): it is never run;
// linking it proves the concern's objects need nothing beyond the concerns it declares.
int main() {
    return 0;
}
