// The page's half of the game (put before the compiled program): the data folder on IndexedDB,
// the page's life (hidden, shown, going away), and the browser's ways to share and open pages.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var dataFolder = '/data';
  var syncing = false;
  var again = false;

  // Lasting storage: the folder as the last visit left it, loaded before the game starts.
  Module.preRun = (Module.preRun || []).concat(function () {
    FS.mkdir(dataFolder);
    var refused = function (why) {
      Module.kovratStorageRefused = true;
      console.warn('Kovrat: this browser keeps no data (' + why + '); the game will not be kept');
    };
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
    FS.syncfs(true, function (err) {
      if (err) refused(err && err.message ? err.message : err);
      removeRunDependency('kovrat-data');
    });
    // Asked once; a browser that grants it keeps the folder when it clears storage under
    // pressure.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  });

  // After every completed write: the folder goes to IndexedDB in one transaction, so what is
  // stored there is always a whole state of the folder. Writes while a copy is under way are
  // taken by one more copy after it.
  Module.kovratSyncData = function () {
    if (Module.kovratStorageRefused) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('Kovrat: the game could not be stored: ' + (err.message || err));
      if (again) {
        again = false;
        Module.kovratSyncData();
      }
    });
  };
  // For the page's tests: true once every write has reached IndexedDB.
  Module.kovratDataStored = function () {
    return !syncing && !again;
  };

  // Frame times for the bench: when the first frame (the menu) was done, in ms since the page
  // began to load, and the main thread's time of the last frames.
  Module.kovratFrames = [];
  Module.kovratFrameDone = function (started, spent) {
    if (Module.kovratFirstFrame === undefined) Module.kovratFirstFrame = started + spent;
    Module.kovratFrames.push(spent);
    if (Module.kovratFrames.length > 600) Module.kovratFrames.shift();
  };

  document.addEventListener('visibilitychange', function () {
    if (Module.calledRun) Module._kovrat_page_visibility(document.hidden ? 1 : 0);
  });
  window.addEventListener('pagehide', function () {
    if (!Module.calledRun) return;
    Module._kovrat_page_hide();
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
