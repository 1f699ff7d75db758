// The page's half of the game (put before the compiled program): the data folder on IndexedDB,
// the page's life (hidden, shown, going away), and the browser's ways to share and open pages.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var dataFolder = '/data';
  // What IndexedDB may not have yet, and the number of the newest write it is known to have: a
  // page going away gets no time for IndexedDB's copy, and localStorage is written at once.
  var keptKey = 'kovrat.data.pending';
  var storedKey = 'kovrat.data.stored';
  var lockName = 'kovrat-data';
  var syncing = false;
  var again = false;
  var seq = 0;  // numbers each completed write of the folder, on from the last visit's
  var unstored = {};  // path: the number of its newest write that IndexedDB may not have
  var owner = true;  // false once another tab has the folder
  var letGo = null;  // lets the folder's lock go
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('kovrat') : null;

  var local = function () {
    try {
      return window.localStorage || null;
    } catch (e) {
      return null;  // refused, as in some private windows
    }
  };
  var readKept = function () {
    try {
      var text = local() && local().getItem(keptKey);
      var kept = text ? JSON.parse(text) : null;
      return kept && typeof kept.seq === 'number' && kept.files ? kept : null;
    } catch (e) {
      return null;
    }
  };
  var readStored = function () {
    var store = local();
    return (store && Number(store.getItem(storedKey))) || 0;
  };
  var toBase64 = function (bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };
  var fromBase64 = function (text) {
    var chars = atob(text);
    var bytes = new Uint8Array(chars.length);
    for (var i = 0; i < chars.length; ++i) bytes[i] = chars.charCodeAt(i);
    return bytes;
  };
  var refused = function (why) {
    Module.kovratStorageRefused = true;
    console.warn('Kovrat: this browser keeps no data (' + why + '); the game will not be kept');
  };

  // The files written since IndexedDB's last copy, as they are now, in one item: the old or the
  // new state of the folder, never a mix.
  var keepUnstored = function () {
    var store = local();
    if (!owner || Module.kovratStorageRefused || !store) return;
    var files = {};
    var any = false;
    for (var path in unstored) {
      try {
        files[path] = toBase64(FS.readFile(path));
        any = true;
      } catch (e) {}  // removed since
    }
    try {
      if (any) {
        store.setItem(keptKey, JSON.stringify({seq: seq, files: files}));
      } else {
        store.removeItem(keptKey);
      }
    } catch (e) {
      console.warn('Kovrat: the last save could not be kept at once: ' + (e.message || e));
    }
  };

  // At the start: the kept files when they are newer than IndexedDB's copy (the last visit went
  // before that copy was done); each replaces its file whole, and goes on to IndexedDB.
  var takeBackKept = function () {
    var kept = readKept();
    var stored = readStored();
    seq = Math.max(stored, kept ? kept.seq : 0);
    if (!kept || kept.seq <= stored) return;
    var restored = 0;
    for (var path in kept.files) {
      // Only plain names of the folder.
      if (!/^\/data\/[A-Za-z0-9._-]+$/.test(path) || /\/\.\.?$/.test(path)) continue;
      try {
        var temporary = path + '.tmp-kepted';
        FS.writeFile(temporary, fromBase64(kept.files[path]));
        FS.rename(temporary, path);
        unstored[path] = kept.seq;
        ++restored;
      } catch (e) {
        console.warn('Kovrat: a kept file could not be restored: ' + path);
      }
    }
    if (restored) {
      console.log('Kovrat: the last save of the previous visit taken from the page\'s own copy');
      Module.kovratSyncData();
    }
  };

  var stored = function (carried) {
    for (var path in unstored) {
      if (unstored[path] <= carried) delete unstored[path];
    }
    var store = local();
    if (!store) return;
    try {
      store.setItem(storedKey, String(carried));
      var kept = readKept();
      if (kept && kept.seq <= carried) store.removeItem(keptKey);
    } catch (e) {}
  };

  // A newer tab has the folder now: this one saves nothing more, and says where the game is.
  var taken = function (written) {
    if (!owner) return;
    owner = false;
    letGo = null;
    if (written) {
      // handed over: the game has written what it held, and saves no more
    } else if (Module.calledRun) {
      Module._kovrat_hand_over();
    } else {
      Module.kovratFolderTaken = true;
    }
    console.log('Kovrat: the game is open in another tab; this one does not save');
    if (Module.kovratElsewhere) Module.kovratElsewhere();
  };

  // One tab at a time has the folder: two saving in turn would undo each other's moves. The
  // newest tab is where the player is: it asks the one that has the folder to hand it over
  // (that one writes what it holds, waits for IndexedDB's copy and lets go); a tab that cannot
  // answer (frozen in the background, which stored its game when it was hidden) has it taken.
  var takeFolder = function (ready) {
    var started = false;
    var start = function () {
      if (started) return;
      started = true;
      ready();
    };
    if (!navigator.locks || typeof AbortController !== 'function') {
      start();  // no way to tell tabs apart: as before there were locks
      return;
    }
    var held = false;
    var hold = function (lock) {
      if (!lock) return undefined;
      held = true;
      start();
      return new Promise(function (resolve) { letGo = resolve; });
    };
    var ended = function (e) {
      if (held) {
        taken();
      } else {
        console.warn('Kovrat: the folder\'s lock: ' + (e && e.message ? e.message : e));
        start();
      }
    };
    var steal = function () {
      navigator.locks.request(lockName, {steal: true}, hold).catch(ended);
    };
    navigator.locks.request(lockName, {ifAvailable: true}, function (lock) {
      if (lock) return hold(lock);
      console.log('Kovrat: the game is open in another tab; it is asked to hand it over');
      if (channel) channel.postMessage({kovrat: 'hand-over'});
      var waiting = new AbortController();
      var timer = setTimeout(function () { waiting.abort(); }, 3000);
      navigator.locks.request(lockName, {signal: waiting.signal}, function (l) {
        clearTimeout(timer);
        return hold(l);
      }).catch(function (e) {
        if (!held && e && e.name === 'AbortError') {
          steal();
        } else {
          ended(e);
        }
      });
      return undefined;
    }).catch(ended);
  };

  var handOver = function () {
    if (!owner || !letGo) return;
    var release = letGo;
    if (Module.calledRun) Module._kovrat_hand_over();  // its write starts IndexedDB's copy
    keepUnstored();
    var waited = 0;
    var done = function () {
      if ((syncing || again) && waited < 3000) {
        waited += 50;
        setTimeout(done, 50);
        return;
      }
      taken(true);
      release();
    };
    if (!Module.calledRun) Module.kovratFolderTaken = true;
    done();
  };
  if (channel) {
    channel.onmessage = function (e) {
      if (e.data && e.data.kovrat === 'hand-over') handOver();
    };
  }

  // Lasting storage: the folder as the last visit left it, loaded before the game starts, once
  // this tab has it.
  Module.preRun = (Module.preRun || []).concat(function () {
    FS.mkdir(dataFolder);
    if (typeof indexedDB === 'undefined') {
      refused('no IndexedDB');
      return;
    }
    try {
      FS.mount(IDBFS, {}, dataFolder);
    } catch (e) {
      refused(e && e.message ? e.message : e);
      return;
    }
    addRunDependency('kovrat-data');
    takeFolder(function () {
      FS.syncfs(true, function (err) {
        if (err) {
          refused(err && err.message ? err.message : err);
        } else if (owner) {
          takeBackKept();
        }
        removeRunDependency('kovrat-data');
      });
    });
    // Asked once; a browser that grants it keeps the folder when it clears storage under
    // pressure.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  });

  // After every completed write: the folder goes to IndexedDB in one transaction, so what is
  // stored there is always a whole state of the folder. Writes while a copy is under way are
  // taken by one more copy after it.
  Module.kovratDataWritten = function (path) {
    if (!owner) return;
    ++seq;
    // The game's own files are kept at once too; a shared picture, large and made again at
    // the next share, only goes to IndexedDB.
    if (!/\.(jpg|png)$/.test(path)) unstored[path] = seq;
    Module.kovratSyncData();
  };
  Module.kovratSyncData = function () {
    if (Module.kovratStorageRefused || !owner) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    var carried = seq;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        console.warn('Kovrat: the game could not be stored: ' + (err.message || err));
      } else {
        stored(carried);
      }
      if (again) {
        again = false;
        Module.kovratSyncData();
      }
    });
  };
  // For the page's tests: true once every write has reached IndexedDB; whether this tab saves.
  Module.kovratDataStored = function () {
    return !syncing && !again;
  };
  Module.kovratSaves = function () {
    return owner && !Module.kovratStorageRefused;
  };

  // Frame times for the bench: when the first frame (the menu) was done, in ms since the page
  // began to load, and the main thread's time of the last frames.
  Module.kovratFrames = [];
  Module.kovratFrameDone = function (started, spent) {
    if (Module.kovratFirstFrame === undefined) Module.kovratFirstFrame = started + spent;
    Module.kovratFrames.push(spent);
    if (Module.kovratFrames.length > 600) Module.kovratFrames.shift();
  };

  // Hidden comes first, and with time to spare: the clock is stored and IndexedDB's copy starts
  // then; at pagehide the last write is kept at once as well.
  document.addEventListener('visibilitychange', function () {
    if (!Module.calledRun) return;
    Module._kovrat_page_visibility(document.hidden ? 1 : 0);
    if (document.hidden) keepUnstored();
  });
  window.addEventListener('pagehide', function () {
    if (!Module.calledRun || !owner) return;
    Module._kovrat_page_hide();
    keepUnstored();
    Module.kovratSyncData();
  });

  // A pop-up may be refused; then nothing opened.
  Module.kovratOpenTab = function (address) {
    var tab = window.open(address, '_blank');
    if (!tab) return false;
    try {
      tab.opener = null;
    } catch (e) {}
    return true;
  };

  var notice = function (text) {
    var bytes = lengthBytesUTF8(text) + 1;
    var at = _malloc(bytes);
    stringToUTF8(text, at, bytes);
    Module._kovrat_notice(at);
    _free(at);
  };

  var copyByCommand = function (text) {
    var area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    var done = false;
    try {
      done = document.execCommand('copy');
    } catch (e) {}
    document.body.removeChild(area);
    return done;
  };

  Module.kovratCopyText = function (text) {
    var told = function (done) {
      notice(done ? 'Link copied to the clipboard' : 'The link could not be copied: no clipboard');
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(
        function () { told(true); },
        function () { told(copyByCommand(text)); });
    } else {
      told(copyByCommand(text));
    }
  };

  // The picture through the system's share sheet where the browser has one for files, otherwise
  // as a download.
  Module.kovratSharePicture = function (path, title) {
    var bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      notice('The picture could not be saved');
      return;
    }
    var name = 'kovrat-score.jpg';
    var blob = new Blob([bytes], {type: 'image/jpeg'});
    var download = function () {
      var url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = url;
      link.download = name;
      document.body.appendChild(link);
      link.click();
      document.body.removeChild(link);
      setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
      notice('Picture saved to your downloads');
    };
    var file = typeof File === 'function' ? new File([blob], name, {type: 'image/jpeg'}) : null;
    if (file && navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: title}).then(
        function () { notice('Picture shared'); },
        function (e) {
          if (e && e.name === 'AbortError') return;  // the player closed the sheet
          download();
        });
    } else {
      download();
    }
  };
})();
