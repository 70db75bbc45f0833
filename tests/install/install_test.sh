#!/usr/bin/env bash
# Checks of the installed program and of the Debian package.
#   install_test.sh CASE BUILD_DIR SOURCE_DIR VERSION
# CASE: layout | desktop | metainfo | launcher | run | help | deb
set -euo pipefail

case_name="$1"
build="$2"
src="$3"
version="$4"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "ok"
}

desktop_rel=share/applications/skravel.desktop
metainfo_rel=share/metainfo/org.skravel.skravel.metainfo.xml

# Every file the install must produce, relative to the prefix, sorted.
expected_files() {
    {
        echo bin/skravel
        echo bin/skravel-launcher
        echo "$desktop_rel"
        echo "$metainfo_rel"
        for size in 16 32 48; do
            echo "share/icons/hicolor/${size}x${size}/apps/skravel.png"
        done
        echo share/icons/hicolor/scalable/apps/skravel.svg
        echo share/man/man1/skravel.1.gz
        echo share/man/man1/skravel-launcher.1.gz
        echo share/doc/skravel/changelog.gz
        echo share/doc/skravel/copyright
        (cd "$src/src/resources/help" && find . -type f -printf 'share/skravel/help/%P\n')
    } | LC_ALL=C sort
}

install_into() {
    if ! cmake --install "$build" --prefix "$1" >"$tmp/install.log" 2>&1; then
        cat "$tmp/install.log" >&2
        echo "FAIL: cmake --install into $1" >&2
        exit 1
    fi
}

# Checks one installed tree (a prefix such as /usr) file by file.
check_tree() {
    local prefix="$1"
    expected_files >"$tmp/expected"
    (cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) >"$tmp/actual"
    if ! diff -u "$tmp/expected" "$tmp/actual" >"$tmp/diff"; then
        fail "installed files differ from the expected list (- missing, + unexpected):"
        cat "$tmp/diff" >&2
    fi

    for f in bin/skravel bin/skravel-launcher; do
        [ -x "$prefix/$f" ] || fail "$f is not executable"
    done
    file -b "$prefix/bin/skravel" | grep -Eq '^ELF 64-bit LSB (pie )?executable' ||
        fail "bin/skravel is not an ELF executable: $(file -b "$prefix/bin/skravel")"
    head -n 1 "$prefix/bin/skravel-launcher" | grep -qx '#!/bin/sh' ||
        fail "bin/skravel-launcher does not start with #!/bin/sh"

    # Data files are readable by everyone and executable by no one.
    while IFS= read -r f; do
        local mode
        mode="$(stat -c %a "$prefix/$f")"
        [ "$mode" = 644 ] || fail "$f has mode $mode, not 644"
    done < <(grep '^share/' "$tmp/actual")

    # The help pages are the sources, byte for byte, and there is a contents page.
    (cd "$src/src/resources/help" && find . -type f -printf '%P\n') | while IFS= read -r f; do
        cmp -s "$src/src/resources/help/$f" "$prefix/share/skravel/help/$f" ||
            echo "help page $f differs from its source"
    done >"$tmp/help.diff"
    [ ! -s "$tmp/help.diff" ] || fail "$(cat "$tmp/help.diff")"
    ls "$prefix"/share/skravel/help/*.html >/dev/null 2>&1 || fail "no HTML help page installed"

    local page
    for page in skravel skravel-launcher; do
        gzip -dc "$prefix/share/man/man1/$page.1.gz" 2>/dev/null | cmp -s - "$src/packaging/skravel.1" ||
            fail "manual page $page.1.gz is not packaging/skravel.1 compressed"
    done

    for size in 16 32 48; do
        local png="$prefix/share/icons/hicolor/${size}x${size}/apps/skravel.png"
        [ -f "$png" ] || continue
        file -b "$png" | grep -q "^PNG image data, $size x $size," ||
            fail "icon ${size}x${size} is $(file -b "$png")"
    done
    local svg="$prefix/share/icons/hicolor/scalable/apps/skravel.svg"
    if [ -f "$svg" ]; then
        file -b "$svg" | grep -q 'SVG' || fail "scalable icon is $(file -b "$svg")"
    fi
}

# Checks one installed desktop entry against the tree it belongs to.
check_desktop_entry() {
    local prefix="$1" entry="$1/$desktop_rel"
    if ! desktop-file-validate "$entry" >"$tmp/dfv.log" 2>&1 || [ -s "$tmp/dfv.log" ]; then
        fail "desktop-file-validate $desktop_rel:"
        cat "$tmp/dfv.log" >&2
    fi
    key() { sed -n "s/^$1=//p" "$entry"; }
    [ "$(key Type)" = Application ] || fail "Type is '$(key Type)'"
    [ "$(key Name)" = "Акт приема-сдачи металлолома" ] || fail "Name is '$(key Name)'"
    [ -n "$(key GenericName)" ] || fail "no GenericName"
    [ -n "$(key Comment)" ] || fail "no Comment"
    [ "$(key Exec)" = skravel-launcher ] || fail "Exec is '$(key Exec)'"
    [ -x "$prefix/bin/$(key Exec)" ] || fail "Exec names no installed program"
    [ "$(key Terminal)" = false ] || fail "Terminal is '$(key Terminal)'"
    case ";$(key Categories)" in *";Office;"*) ;; *) fail "Categories '$(key Categories)' lack Office" ;; esac
    [ "$(key Icon)" = skravel ] || fail "Icon is '$(key Icon)'"
    local size
    for size in 16x16 32x32 48x48 scalable; do
        ls "$prefix/share/icons/hicolor/$size/apps/$(key Icon)".* >/dev/null 2>&1 ||
            fail "no $size icon named $(key Icon)"
    done
}

case_layout() {
    install_into "$tmp/usr"
    check_tree "$tmp/usr"
    finish
}

case_desktop() {
    install_into "$tmp/usr"
    check_desktop_entry "$tmp/usr"
    finish
}

case_metainfo() {
    install_into "$tmp/usr"
    local meta="$tmp/usr/$metainfo_rel"
    if ! appstreamcli validate --no-net "$meta" >"$tmp/asv.log" 2>&1; then
        fail "appstreamcli validate $metainfo_rel:"
        cat "$tmp/asv.log" >&2
    fi
    grep -q "<launchable type=\"desktop-id\">$(basename "$desktop_rel")</launchable>" "$meta" ||
        fail "the metainfo does not launch $(basename "$desktop_rel")"
    grep -q "<release version=\"$version\"" "$meta" || fail "the metainfo has no release $version"
    grep -q '<binary>skravel</binary>' "$meta" || fail "the metainfo does not provide the binary skravel"
    finish
}

# The launcher with a stand-in program beside it that reports where it was started.
case_launcher() {
    local bin="$tmp/inst/bin"
    mkdir -p "$bin"
    cp "$src/packaging/skravel-launcher" "$bin/"
    cat >"$bin/skravel" <<'EOF'
#!/bin/sh
pwd >"$REPORT"
echo "$#" >>"$REPORT"
exit "${EXIT_CODE:-0}"
EOF
    chmod +x "$bin/skravel"
    # A program of the same name elsewhere on PATH must not be the one started.
    mkdir -p "$tmp/other"
    printf '#!/bin/sh\necho wrong >"$REPORT"\n' >"$tmp/other/skravel"
    chmod +x "$tmp/other/skravel"
    ln -s "$bin/skravel-launcher" "$tmp/other/linked-launcher"

    local home="$tmp/home with space"
    mkdir -p "$home" "$tmp/cwd"
    export REPORT="$tmp/report"

    # run_case NAME EXPECTED_DIR LAUNCHER [VAR=VALUE...]: XDG_DATA_HOME is unset unless given.
    run_case() {
        local name="$1" want="$2" launcher="$3"
        shift 3
        rm -f "$REPORT"
        if ! (cd "$tmp/cwd" && env -u XDG_DATA_HOME HOME="$home" PATH="$tmp/other:$bin:/usr/bin:/bin" \
                "$@" "$launcher" 2>"$tmp/err"); then
            fail "$name: launcher failed: $(cat "$tmp/err")"
            return
        fi
        [ -d "$want" ] || fail "$name: $want was not made"
        [ "$(head -n 1 "$REPORT" 2>/dev/null)" = "$want" ] ||
            fail "$name: program started in '$(head -n 1 "$REPORT" 2>/dev/null)', not '$want'"
    }
    local default="$home/.local/share/skravel"
    run_case "default" "$default" "$bin/skravel-launcher"
    # The data directory and the parents it made are private.
    for d in "$home/.local" "$home/.local/share" "$default"; do
        [ "$(stat -c %a "$d")" = 700 ] || fail "$d has mode $(stat -c %a "$d"), not 700"
    done
    run_case "empty XDG_DATA_HOME" "$default" "$bin/skravel-launcher" XDG_DATA_HOME=
    run_case "relative XDG_DATA_HOME" "$default" "$bin/skravel-launcher" XDG_DATA_HOME=data
    run_case "XDG_DATA_HOME" "$tmp/xdg/skravel" "$bin/skravel-launcher" XDG_DATA_HOME="$tmp/xdg"
    run_case "through PATH" "$default" skravel-launcher PATH="$bin:$tmp/other:/usr/bin:/bin"
    run_case "through a link" "$default" "$tmp/other/linked-launcher"
    run_case "relative launcher path" "$default" "../inst/bin/skravel-launcher"

    # An office's existing files in the data directory are left as they are.
    printf '[Common]\r\nNmb=57\r\n' >"$default/skravel.prm"
    cp "$default/skravel.prm" "$tmp/prm.before"
    run_case "existing directory" "$default" "$bin/skravel-launcher"
    cmp -s "$tmp/prm.before" "$default/skravel.prm" || fail "existing skravel.prm was changed"

    # Arguments and the exit code pass through; the program replaces the launcher.
    rm -f "$REPORT"
    local rc=0
    (cd "$tmp/cwd" && env -u XDG_DATA_HOME HOME="$home" EXIT_CODE=3 "$bin/skravel-launcher" -platform offscreen) || rc=$?
    [ "$rc" = 3 ] || fail "exit code $rc, not the program's 3"
    [ "$(sed -n 2p "$REPORT")" = 2 ] || fail "the arguments did not reach the program"

    # A data directory that cannot be made: a message, and the program is not started.
    printf 'x' >"$tmp/plainfile"
    rm -f "$REPORT"
    rc=0
    (cd "$tmp/cwd" && XDG_DATA_HOME="$tmp/plainfile" EXIT_CODE=1 "$bin/skravel-launcher" 2>"$tmp/err") || rc=$?
    [ "$rc" != 0 ] || fail "launcher succeeded without a data directory"
    grep -q "skravel-launcher: не удалось создать папку данных $tmp/plainfile/skravel" "$tmp/err" ||
        fail "no clear message for an unusable data directory: $(cat "$tmp/err")"
    # The program is started only to show the message box: with the folder, in the
    # launcher's directory.
    [ "$(head -n 1 "$REPORT" 2>/dev/null)" = "$tmp/cwd" ] && [ "$(sed -n 2p "$REPORT")" = 2 ] ||
        fail "the message box was not asked for: $(cat "$REPORT" 2>/dev/null)"

    # No HOME and no XDG_DATA_HOME: refused with a message.
    rc=0
    (cd "$tmp/cwd" && env -u HOME -u XDG_DATA_HOME "$bin/skravel-launcher" 2>"$tmp/err") || rc=$?
    [ "$rc" != 0 ] && grep -q 'HOME is not set' "$tmp/err" || fail "no HOME: rc $rc, '$(cat "$tmp/err")'"
    finish
}

# The installed program as the menu starts it (through the launcher) and as a
# terminal starts it, each time ended by SIGTERM as at a session logout: its
# files are in the data directory in the first case, in the current one in the second.
case_run() {
    install_into "$tmp/usr"
    local home="$tmp/home" cwd="$tmp/cwd"
    mkdir -p "$home" "$cwd" "$tmp/runtime"
    chmod 700 "$tmp/runtime"

    # run_until_started DIR COMMAND...: starts the program in the test's cwd and ends it
    # once its settings file in DIR carries the running marker.
    run_until_started() {
        local dir="$1"
        shift
        (cd "$cwd" && exec env -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$tmp/runtime" \
            QT_QPA_PLATFORM=offscreen "$@" >"$tmp/out" 2>&1) &
        local pid=$! waited=0
        until tr -d '\r' 2>/dev/null <"$dir/skravel.prm" | grep -qx 'Exec=1'; do
            if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 1200 ]; then
                kill -KILL "$pid" 2>/dev/null || true
                wait "$pid" || true
                fail "$* did not start in $dir: $(cat "$tmp/out")"
                return
            fi
            sleep 0.05
            waited=$((waited + 1))
        done
        kill -TERM "$pid"
        local rc=0
        wait "$pid" || rc=$?
        [ "$rc" = 0 ] || fail "$* ended with $rc: $(cat "$tmp/out")"
        tr -d '\r' <"$dir/skravel.prm" | grep -qx 'Exec=0' || fail "$* did not end normally in $dir"
        [ -f "$dir/skravel.l" ] || fail "$* made no skravel.l in $dir"
    }

    local data="$home/.local/share/skravel"
    run_until_started "$data" "$tmp/usr/bin/skravel-launcher"
    [ -z "$(ls -A "$cwd")" ] || fail "the launched program wrote into the current directory: $(ls -A "$cwd")"

    rm -rf "$data"
    run_until_started "$cwd" "$tmp/usr/bin/skravel"
    [ ! -e "$data" ] || fail "the program started from a terminal made $data"

    # A data folder that cannot be made: the installed program shows the message box
    # (it waits for the operator) and starts nothing else.
    printf 'x' >"$tmp/plainfile"
    rm -f "$cwd"/*
    (cd "$cwd" && exec env HOME="$home" XDG_DATA_HOME="$tmp/plainfile" XDG_RUNTIME_DIR="$tmp/runtime" \
        QT_QPA_PLATFORM=offscreen "$tmp/usr/bin/skravel-launcher" >"$tmp/out" 2>&1) &
    local box=$! waited=0
    until grep -q "Не удалось создать папку данных программы:" "$tmp/out" 2>/dev/null || [ "$waited" -ge 400 ]; do
        sleep 0.05
        waited=$((waited + 1))
    done
    kill -0 "$box" 2>/dev/null || fail "the message box did not wait for the operator: $(cat "$tmp/out")"
    kill -TERM "$box" 2>/dev/null || true
    wait "$box" || true
    grep -q "Не удалось создать папку данных программы:" "$tmp/out" ||
        fail "no message box for the data folder: $(cat "$tmp/out")"
    [ -z "$(ls -A "$cwd")" ] || fail "files were made without the data folder: $(ls -A "$cwd")"
    finish
}

# F1 in the installed program, started from the menu under Xvfb, opens the
# installed contents page. That page is replaced by a named pipe: writing the
# page into it succeeds only once the program has opened it for reading.
case_help() {
    if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
        echo "Xvfb or xdotool is not installed"
        exit 77
    fi
    install_into "$tmp/usr"
    help="$tmp/usr/share/skravel/help"
    rm "$help/index.html"
    mkfifo "$help/index.html"
    mkdir -p "$tmp/home" "$tmp/runtime"
    chmod 700 "$tmp/runtime"

    # Not local: the exit trap uses them.
    xvfb_pid="" program_pid="" feeder_pid=""
    local n
    # At the end a last reader releases a writer still waiting on the pipe, and the
    # X server, ended by SIGTERM, removes its lock file and socket.
    trap 'kill -KILL $feeder_pid $program_pid 2>/dev/null
          if [ -p "$help/index.html" ]; then exec 9<>"$help/index.html"; exec 9<&-; fi
          if [ -n "$xvfb_pid" ]; then kill -TERM "$xvfb_pid"; wait "$xvfb_pid"; fi 2>/dev/null
          rm -rf "$tmp"' EXIT
    # A private X server on a display number of its own, above those that servers
    # started with -displayfd take; used once it answers, another number otherwise.
    local display="" attempt number
    for attempt in 1 2 3 4 5 6 7 8; do
        number=$((1000 + (RANDOM + $$) % 4000))
        [ ! -e "/tmp/.X$number-lock" ] || continue
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        n=0
        while kill -0 "$xvfb_pid" 2>/dev/null && [ "$n" -lt 200 ]; do
            # A server of another owner may answer before ours gives up on its number.
            if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1 &&
                sleep 0.2 && kill -0 "$xvfb_pid" 2>/dev/null; then
                display=":$number"
                break 2
            fi
            sleep 0.1
            n=$((n + 1))
        done
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    [ -n "$display" ] || { echo "FAIL: Xvfb did not start" >&2; exit 1; }

    (cd / && exec env -u XDG_DATA_HOME -u SESSION_MANAGER HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb "$tmp/usr/bin/skravel-launcher" >"$tmp/out" 2>&1) &
    program_pid=$!
    # find_window TITLE: the id of the first visible window whose title holds TITLE.
    find_window() {
        local id="" n=0
        while [ -z "$id" ] && [ "$n" -lt 600 ]; do
            id="$(DISPLAY="$display" xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)" || true
            [ -n "$id" ] || sleep 0.05
            n=$((n + 1))
        done
        echo "$id"
    }
    local main
    main="$(find_window 'Подготовка акта сдачи-приема')"
    if [ -z "$main" ]; then
        echo "FAIL: no main window appeared: $(cat "$tmp/out")" >&2
        exit 1
    fi
    # Every opening of the page gets the page and is counted.
    while cat "$src/src/resources/help/index.html" >"$help/index.html"; do echo >>"$tmp/reads"; done >/dev/null 2>&1 &
    feeder_pid=$!
    disown "$feeder_pid"
    DISPLAY="$display" xdotool windowfocus --sync "$main" key F1
    n=0
    until [ -s "$tmp/reads" ] || [ "$n" -ge 600 ]; do
        sleep 0.05
        n=$((n + 1))
    done
    [ -s "$tmp/reads" ] || fail "F1 did not open the installed contents page"
    [ -n "$(find_window 'Справка')" ] || fail "no help window appeared"

    DISPLAY="$display" xdotool windowfocus --sync "$main" key F10
    local rc=0
    n=0
    while kill -0 "$program_pid" 2>/dev/null && [ "$n" -lt 600 ]; do
        sleep 0.05
        n=$((n + 1))
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        fail "F10 did not end the program"
    else
        wait "$program_pid" || rc=$?
        [ "$rc" = 0 ] || fail "the program ended with $rc: $(cat "$tmp/out")"
    fi
    tr -d '\r' <"$tmp/home/.local/share/skravel/skravel.prm" | grep -qx 'Exec=0' ||
        fail "the program did not end normally in its data directory"
    finish
}

# Builds the package from this build tree into a temporary directory and checks it.
case_deb() {
    if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
        cat "$tmp/cpack.log" >&2
        echo "FAIL: cpack" >&2
        exit 1
    fi
    local deb="$tmp/pkg/skravel_${version}_amd64.deb"
    if [ ! -f "$deb" ]; then
        echo "FAIL: $(basename "$deb") was not made; cpack made: $(ls "$tmp/pkg")" >&2
        exit 1
    fi
    dpkg-deb -I "$deb" >"$tmp/info"
    dpkg-deb -f "$deb" >"$tmp/control"
    field() { sed -n "s/^$1: //p" "$tmp/control"; }
    [ "$(field Package)" = skravel ] || fail "Package is '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
    grep -rqF "\"Версия $version.\"" "$src/src/resources" ||
        fail "the about box does not show \"Версия $version.\""
    [ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
    [ "$(field Maintainer)" = "skravel developers <skravel@users.noreply.invalid>" ] ||
        fail "Maintainer is '$(field Maintainer)'"
    [ -n "$(field Description)" ] || fail "no Description"
    [ -n "$(field Section)" ] || fail "no Section"

    # Depends: the fonts, the Qt plugins, and a package for every library the program links.
    local depends
    depends=",$(field Depends | tr -d ' '),"
    has_dep() { case "$depends" in *",$1,"* | *",$1("*) return 0 ;; esac; return 1; }
    has_dep fonts-liberation || fail "Depends lacks fonts-liberation: $(field Depends)"
    has_dep qt6-qpa-plugins || fail "Depends lacks qt6-qpa-plugins: $(field Depends)"
    has_dep qt6-translations-l10n || fail "Depends lacks qt6-translations-l10n: $(field Depends)"
    has_dep libqt6widgets6 || fail "Depends lacks libqt6widgets6: $(field Depends)"
    # The shared register's client library, opened at run time.
    has_dep libpq5 || fail "Depends lacks libpq5: $(field Depends)"
    # dpkg knows a library by the path its package ships, with or without the
    # /usr that a merged /usr adds.
    owner() {
        local real p
        real="$(readlink -f "$1")"
        for p in "$1" "$real" "${real#/usr}" "/usr${1#/usr}"; do
            dpkg -S "$p" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
        done
        return 0
    }
    local soname path pkg
    for soname in $(objdump -p "$build/skravel" | awk '$1 == "NEEDED" {print $2}'); do
        path="$(ldd "$build/skravel" | awk -v n="$soname" '$1 == n {print $3}')"
        pkg="$(owner "$path")"
        if [ -z "$pkg" ]; then
            fail "no package owns $soname ($path)"
        elif ! has_dep "$pkg"; then
            fail "Depends lacks $pkg, which holds $soname: $(field Depends)"
        fi
    done

    # Only control and checksums: no maintainer scripts, so removal leaves nothing of ours.
    local members
    members="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '^\./$' | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')"
    [ "$members" = "control md5sums " ] || fail "control archive holds: $members"

    # Owned by root, and the files as a plain install has them.
    dpkg-deb -c "$deb" | awk '$2 != "root/root" {print}' >"$tmp/owners"
    [ ! -s "$tmp/owners" ] || fail "entries not owned by root: $(cat "$tmp/owners")"
    dpkg-deb -x "$deb" "$tmp/root"
    dpkg-deb -e "$deb" "$tmp/root/DEBIAN"
    (cd "$tmp/root" && md5sum --quiet -c DEBIAN/md5sums) >"$tmp/md5.log" 2>&1 || fail "md5sums: $(cat "$tmp/md5.log")"
    rm -rf "$tmp/root/DEBIAN"
    [ "$(ls "$tmp/root")" = usr ] || fail "package holds files outside /usr: $(ls "$tmp/root")"
    check_tree "$tmp/root/usr"
    check_desktop_entry "$tmp/root/usr"

    # The licence: MIT, at the root of the sources and machine-readable in the package;
    # the history names this version first.
    local doc="$tmp/root/usr/share/doc/skravel"
    grep -qx 'MIT License' "$src/LICENSE" || fail "LICENSE is not the MIT licence"
    grep -qx 'Copyright (c) 2026 skravel developers' "$src/LICENSE" || fail "LICENSE does not name skravel developers"
    head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "copyright is not in the machine-readable format"
    grep -qx 'License: Expat' "$doc/copyright" || fail "copyright does not state the MIT (Expat) licence"
    zcat "$doc/changelog.gz" | head -n 1 | grep -q "^skravel ($version) " ||
        fail "changelog.gz does not start with version $version: $(zcat "$doc/changelog.gz" | head -n 1)"

    # lintian, where it is installed: no errors.
    if command -v lintian >/dev/null 2>&1; then
        lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1 || true
        if grep -q '^E: ' "$tmp/lintian.log"; then
            fail "lintian reports errors:"
            grep '^E: ' "$tmp/lintian.log" >&2
        fi
        grep '^W: ' "$tmp/lintian.log" >&2 || true
    else
        echo "lintian is not installed: not run"
    fi
    finish
}

"case_$case_name"
