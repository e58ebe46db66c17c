// The terminal's chart page. The program calls the window functions below
// with text arguments and hears the page through the host object "chartHost"
// of the web channel: every message is the JSON text {"key": ..., "value": ...}.
(function () {
  'use strict';

  const params = new URLSearchParams(window.location.search);

  // Interval codes with their bar length, history type ("1" minute, "0" daily),
  // bars per group and days of history asked for.
  const INTERVALS = [
    { code: '1', label: '1m', ms: 60000, type: '1', groupSize: 1, days: 3 },
    { code: '5', label: '5m', ms: 300000, type: '1', groupSize: 5, days: 7 },
    { code: '15', label: '15m', ms: 900000, type: '1', groupSize: 15, days: 15 },
    { code: '30', label: '30m', ms: 1800000, type: '1', groupSize: 30, days: 30 },
    { code: '60', label: '1H', ms: 3600000, type: '1', groupSize: 60, days: 60 },
    { code: '240', label: '4H', ms: 14400000, type: '1', groupSize: 240, days: 180 },
    { code: '1D', label: 'D', ms: 86400000, type: '0', groupSize: 1, days: 730 },
    { code: '1W', label: 'W', ms: 604800000, type: '0', groupSize: 7, days: 1825 },
    { code: '1M', label: 'M', ms: 1814400000, type: '0', groupSize: 21, days: 3650 },
  ];
  const RANGES = [
    { code: '1h', ms: 3600000 },
    { code: '4h', ms: 14400000 },
    { code: '1d', ms: 86400000 },
    { code: '5d', ms: 432000000 },
    { code: '1m', ms: 2592000000 },
    { code: '3m', ms: 7776000000 },
    { code: '1y', ms: 31536000000 },
  ];
  // Series styles by the codes of the protocol; every other code is candles.
  const STYLES = [
    { code: 1, key: 'candles' },
    { code: 9, key: 'hollowCandles' },
    { code: 8, key: 'heikinAshi' },
    { code: 0, key: 'bars' },
    { code: 2, key: 'line' },
    { code: 3, key: 'area' },
    { code: 10, key: 'baseline' },
  ];
  const INDICATORS = [
    { name: 'MA', pane: 'main' },
    { name: 'EMA', pane: 'main' },
    { name: 'BOLL', pane: 'main' },
    { name: 'SAR', pane: 'main' },
    { name: 'VOL', pane: 'sub' },
    { name: 'MACD', pane: 'sub' },
    { name: 'RSI', pane: 'sub' },
    { name: 'KDJ', pane: 'sub' },
  ];

  const TEXTS = {
    en_US: { indicators: 'Indicators', chartType: 'Chart type', main: 'Main chart', sub: 'Sub chart',
      candles: 'Candles', hollowCandles: 'Hollow candles', heikinAshi: 'Heikin Ashi', bars: 'Bars',
      line: 'Line', area: 'Area', baseline: 'Baseline', fullScreen: 'Full screen', cancel: 'Cancel', close: 'Close' },
    zh_CN: { indicators: '指标', chartType: '图表类型', main: '主图', sub: '副图', candles: '蜡烛图',
      hollowCandles: '空心蜡烛图', heikinAshi: '平均K线', bars: '美国线', line: '折线图', area: '面积图',
      baseline: '基线图', fullScreen: '全屏', cancel: '撤单', close: '平仓' },
    zh_TW: { indicators: '指標', chartType: '圖表類型', main: '主圖', sub: '副圖', candles: '蠟燭圖',
      hollowCandles: '空心蠟燭圖', heikinAshi: '平均K線', bars: '美國線', line: '折線圖', area: '面積圖',
      baseline: '基線圖', fullScreen: '全螢幕', cancel: '撤單', close: '平倉' },
    ja_JP: { indicators: 'インジケーター', chartType: 'チャートの種類', main: 'メインチャート', sub: 'サブチャート',
      candles: 'ローソク足', hollowCandles: '中空ローソク足', heikinAshi: '平均足', bars: 'バー', line: 'ライン',
      area: 'エリア', baseline: 'ベースライン', fullScreen: '全画面', cancel: '取消', close: '決済' },
    ar_AE: { indicators: 'المؤشرات', chartType: 'نوع الرسم البياني', main: 'الرسم الرئيسي', sub: 'الرسم الفرعي',
      candles: 'الشموع', hollowCandles: 'الشموع المجوفة', heikinAshi: 'هايكن آشي', bars: 'الأعمدة', line: 'خط',
      area: 'مساحة', baseline: 'خط الأساس', fullScreen: 'ملء الشاشة', cancel: 'إلغاء', close: 'إغلاق' },
    es_ES: { indicators: 'Indicadores', chartType: 'Tipo de gráfico', main: 'Gráfico principal', sub: 'Subgráfico',
      candles: 'Velas', hollowCandles: 'Velas huecas', heikinAshi: 'Heikin Ashi', bars: 'Barras', line: 'Línea',
      area: 'Área', baseline: 'Línea base', fullScreen: 'Pantalla completa', cancel: 'Cancelar', close: 'Cerrar' },
    pt_PT: { indicators: 'Indicadores', chartType: 'Tipo de gráfico', main: 'Gráfico principal', sub: 'Subgráfico',
      candles: 'Velas', hollowCandles: 'Velas ocas', heikinAshi: 'Heikin Ashi', bars: 'Barras', line: 'Linha',
      area: 'Área', baseline: 'Linha de base', fullScreen: 'Ecrã inteiro', cancel: 'Cancelar', close: 'Fechar' },
    th_TH: { indicators: 'อินดิเคเตอร์', chartType: 'ประเภทกราฟ', main: 'กราฟหลัก', sub: 'กราฟย่อย',
      candles: 'แท่งเทียน', hollowCandles: 'แท่งเทียนกลวง', heikinAshi: 'ไฮเคน อาชิ', bars: 'แท่ง', line: 'เส้น',
      area: 'พื้นที่', baseline: 'เส้นฐาน', fullScreen: 'เต็มหน้าจอ', cancel: 'ยกเลิก', close: 'ปิด' },
    id_ID: { indicators: 'Indikator', chartType: 'Jenis grafik', main: 'Grafik utama', sub: 'Subgrafik',
      candles: 'Lilin', hollowCandles: 'Lilin berongga', heikinAshi: 'Heikin Ashi', bars: 'Batang', line: 'Garis',
      area: 'Area', baseline: 'Garis dasar', fullScreen: 'Layar penuh', cancel: 'Batal', close: 'Tutup' },
  };

  const COLORS = {
    up: '#26a69a', down: '#ef5350', buy: '#2962ff', sell: '#f23645', tp: '#089981', sl: '#ff9800',
    ask: '#ef5350', lineText: '#ffffff',
  };

  const state = {
    lang: params.get('lang') || 'en_US',
    theme: params.get('theme') === 'light' ? 'light' : 'dark',
    timezone: parseInt(params.get('timezone') || '0', 10) || 0,
    btnMode: params.get('btn_mode') === 'top' ? 'top' : 'bottom',
    hideTool: params.get('hideTool') === '1',
    interval: params.get('interval') || '1',
    dateRange: params.get('date_range') || '1h',
    style: parseInt(params.get('chart_type') || '1', 10),
    symbol: null,
    digit: 5,
    raw: [],
    pendingMore: null,
    missingReported: false,
    lastLoadedReport: 0,
    orders: [],
    tickets: [],
    indicators: [],
  };

  let chart = null;
  let host = null;
  const outbox = [];

  // ---- messages to the program

  function post(key, value) {
    const message = value === undefined ? { key: key } : { key: key, value: value };
    const text = JSON.stringify(message);
    if (host) {
      host.postMessage(text);
    } else {
      outbox.push(text);
    }
  }

  function connectHost() {
    if (typeof QWebChannel !== 'function' || !window.qt || !window.qt.webChannelTransport) {
      return false;
    }
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
      host = channel.objects.chartHost;
      while (outbox.length) {
        host.postMessage(outbox.shift());
      }
    });
    return true;
  }

  // ---- helpers

  function text(key) {
    const table = TEXTS[state.lang] || TEXTS.en_US;
    return table[key] || TEXTS.en_US[key] || key;
  }

  function intervalInfo(code) {
    return INTERVALS.find(function (i) { return i.code === code; }) || INTERVALS[0];
  }

  function styleInfo(code) {
    return STYLES.find(function (s) { return s.code === code; }) || STYLES[0];
  }

  function parseArgument(argument) {
    if (typeof argument !== 'string') {
      return argument;
    }
    return JSON.parse(argument);
  }

  function roundPrice(value) {
    const factor = Math.pow(10, state.digit);
    return Math.round(value * factor) / factor;
  }

  function pad(n, width) {
    let s = String(n);
    while (s.length < width) {
      s = '0' + s;
    }
    return s;
  }

  // Times on the axis and in the tooltip are in the server's time zone.
  function formatDate(_dateTimeFormat, timestamp, format) {
    const d = new Date(timestamp + state.timezone * 60000);
    const parts = {
      YYYY: String(d.getUTCFullYear()), MM: pad(d.getUTCMonth() + 1, 2), DD: pad(d.getUTCDate(), 2),
      HH: pad(d.getUTCHours(), 2), mm: pad(d.getUTCMinutes(), 2), ss: pad(d.getUTCSeconds(), 2),
    };
    return String(format).replace(/YYYY|MM|DD|HH|mm|ss/g, function (token) { return parts[token]; });
  }

  function setLoading(shown) {
    document.getElementById('loading').classList.toggle('shown', shown);
  }

  // ---- series styles

  function toKLine(bar) {
    return {
      timestamp: Number(bar.time), open: Number(bar.open), high: Number(bar.high),
      low: Number(bar.low), close: Number(bar.close), volume: Number(bar.volume) || 0,
    };
  }

  function heikinAshi(list) {
    const out = [];
    for (let i = 0; i < list.length; i++) {
      out.push(heikinAshiBar(list[i], out.length ? out[out.length - 1] : null));
    }
    return out;
  }

  function heikinAshiBar(bar, previous) {
    const close = (bar.open + bar.high + bar.low + bar.close) / 4;
    const open = previous ? (previous.open + previous.close) / 2 : (bar.open + bar.close) / 2;
    return {
      timestamp: bar.timestamp, open: open, close: close, volume: bar.volume,
      high: Math.max(bar.high, open, close), low: Math.min(bar.low, open, close),
    };
  }

  function shown(list) {
    return state.style === 8 ? heikinAshi(list) : list.slice();
  }

  function shownBar(index) {
    const bar = state.raw[index];
    if (state.style !== 8) {
      return Object.assign({}, bar);
    }
    const data = chart.getDataList();
    const previous = index > 0 && data.length >= index ? data[index - 1] : null;
    return heikinAshiBar(bar, previous);
  }

  function applyStyle() {
    const dark = state.theme === 'dark';
    let candle = { type: 'candle_solid' };
    switch (state.style) {
      case 9: candle = { type: 'candle_up_stroke' }; break;
      case 0: candle = { type: 'ohlc' }; break;
      case 2: candle = { type: 'area', area: { lineColor: COLORS.buy, backgroundColor: 'rgba(0,0,0,0)' } }; break;
      case 3: candle = { type: 'area', area: { lineColor: COLORS.buy,
        backgroundColor: [{ offset: 0, color: 'rgba(41,98,255,0.01)' }, { offset: 1, color: 'rgba(41,98,255,0.25)' }] } }; break;
      case 10: candle = { type: 'area', area: { lineColor: COLORS.up,
        backgroundColor: [{ offset: 0, color: 'rgba(239,83,80,0.15)' }, { offset: 1, color: 'rgba(38,166,154,0.15)' }] } }; break;
      default: break;
    }
    candle.tooltip = { showRule: state.hideTool ? 'none' : 'always' };
    chart.setStyles(state.theme);
    chart.setStyles({
      grid: { horizontal: { color: dark ? '#1f2430' : '#f0f3fa' }, vertical: { color: dark ? '#1f2430' : '#f0f3fa' } },
      candle: candle,
    });
  }

  // ---- chart

  function initChart() {
    chart = klinecharts.init('chart', { locale: state.lang.indexOf('zh') === 0 ? 'zh-CN' : 'en-US' });
    if (!chart) {
      post('CHART_REMOVE');
      return false;
    }
    chart.setCustomApi({ formatDate: formatDate });
    chart.setLoadDataCallback(function (request) {
      if (request.type === 'forward' && state.raw.length && state.symbol) {
        state.pendingMore = request.callback;
        post('LOAD_MORE', state.raw[0].timestamp);
      } else {
        request.callback([], false);
      }
    });
    applyStyle();
    window.addEventListener('resize', function () { chart.resize(); redrawLines(); });
    return true;
  }

  function reportLoaded() {
    state.lastLoadedReport = Date.now();
    post('CHART_DATA_LOADED');
  }

  function applyRange() {
    const range = RANGES.find(function (r) { return r.code === state.dateRange; });
    const size = chart.getSize();
    if (!range || !size || !size.width) {
      return;
    }
    const bars = Math.max(1, range.ms / intervalInfo(state.interval).ms);
    chart.setBarSpace(Math.min(40, Math.max(1, size.width / bars)));
    chart.scrollToRealTime();
  }

  // ---- lines: orders, tickets and the ask price

  klinecharts.registerOverlay({
    name: 'tradeLine',
    totalStep: 2,
    needDefaultPointFigure: false,
    needDefaultXAxisFigure: false,
    needDefaultYAxisFigure: false,
    createPointFigures: function (p) {
      const line = p.overlay.extendData;
      const y = p.coordinates[0].y;
      const width = p.bounding.width;
      const figures = [{ type: 'line', attrs: { coordinates: [{ x: 0, y: y }, { x: width, y: y }] },
        styles: { style: line.draggable ? 'dashed' : 'solid', color: line.color, dashedValue: [4, 3] } }];
      const label = line.label;
      figures.push({ type: 'text', key: 'label',
        attrs: { x: 8, y: y, text: label, baseline: 'middle' },
        styles: { color: COLORS.lineText, backgroundColor: line.color, paddingLeft: 4, paddingRight: 4,
          paddingTop: 2, paddingBottom: 2, borderRadius: 2, size: 11 } });
      if (line.closeText) {
        figures.push({ type: 'text', key: 'close',
          attrs: { x: 14 + label.length * 6.4 + 8, y: y, text: '\u2715 ' + line.closeText, baseline: 'middle' },
          styles: { color: line.color, backgroundColor: state.theme === 'dark' ? '#131722' : '#ffffff',
            borderColor: line.color, borderSize: 1, paddingLeft: 4, paddingRight: 4, paddingTop: 2,
            paddingBottom: 2, borderRadius: 2, size: 11 } });
      }
      return figures;
    },
    createYAxisFigures: function (p) {
      const line = p.overlay.extendData;
      const value = p.overlay.points[0].value;
      const isFromZero = p.yAxis && p.yAxis.isFromZero && p.yAxis.isFromZero();
      return [{ type: 'text', attrs: { x: isFromZero ? 0 : p.bounding.width, y: p.coordinates[0].y,
        text: Number(value).toFixed(state.digit), align: isFromZero ? 'left' : 'right', baseline: 'middle' },
        styles: { color: COLORS.lineText, backgroundColor: line.color, paddingLeft: 4, paddingRight: 4,
          paddingTop: 2, paddingBottom: 2, borderRadius: 2, size: 11 } }];
    },
    onPressedMoveEnd: function (event) {
      const line = event.overlay.extendData;
      const price = roundPrice(event.overlay.points[0].value);
      if (line.draggable && price > 0 && price !== line.price) {
        line.price = price;
        post(line.modifyKey, line.modifyValue(price));
      }
      return false;
    },
    onClick: function (event) {
      const line = event.overlay.extendData;
      if (event.figureKey === 'close' && line.closeKey) {
        post(line.closeKey, line.closeValue);
      }
      return false;
    },
  });

  function lastTime() {
    return state.raw.length ? state.raw[state.raw.length - 1].timestamp : Date.now();
  }

  function addLine(group, line) {
    if (!chart || !(line.price > 0)) {
      return;
    }
    chart.createOverlay({
      name: 'tradeLine', groupId: group, lock: !line.draggable, extendData: line,
      points: [{ timestamp: lastTime(), value: line.price }],
      // The label and the axis text stay put while the trader drags the line up or down.
      mode: 'normal',
    });
  }

  function orderLines(order) {
    const side = String(order.side || 'na');
    const type = String(order.type || 'na');
    return [{
      price: Number(order.price), color: side === 'sell' ? COLORS.sell : COLORS.buy, draggable: true,
      label: (side.toUpperCase() + ' ' + type.toUpperCase() + ' ' + (order.quantity || '')).trim(),
      modifyKey: 'ORDER_MODIFY',
      modifyValue: function (price) { return { orderId: String(order.orderId), price: price }; },
      closeKey: 'ORDER_CANCEL', closeText: text('cancel'), closeValue: { orderId: String(order.orderId) },
    }];
  }

  function ticketLines(ticket) {
    const id = String(ticket.ticketId);
    const side = String(ticket.side || 'na');
    const lines = [{
      price: Number(ticket.price), color: side === 'sell' ? COLORS.sell : COLORS.buy, draggable: false,
      label: ('#' + id + ' ' + side.toUpperCase() + ' ' + (ticket.quantity || '')).trim(),
      closeKey: 'TICKET_CLOSE', closeText: text('close'), closeValue: { ticketId: id },
    }];
    [['SL', Number(ticket.sl), COLORS.sl], ['TP', Number(ticket.tp), COLORS.tp]].forEach(function (level) {
      if (level[1] > 0) {
        lines.push({
          price: level[1], color: level[2], draggable: true, label: level[0] + ' #' + id,
          modifyKey: 'TICKET_MODIFY',
          modifyValue: function (price) { return { ticketId: id, price: price, type: level[0] }; },
        });
      }
    });
    return lines;
  }

  function redrawLines() {
    if (!chart) {
      return;
    }
    chart.removeOverlay({ groupId: 'orders' });
    chart.removeOverlay({ groupId: 'tickets' });
    state.orders.forEach(function (order) { orderLines(order).forEach(function (l) { addLine('orders', l); }); });
    state.tickets.forEach(function (ticket) { ticketLines(ticket).forEach(function (l) { addLine('tickets', l); }); });
  }

  // ---- toolbar and menus

  function closeMenu() {
    const layer = document.getElementById('menuLayer');
    if (layer.classList.contains('shown')) {
      layer.classList.remove('shown');
      layer.innerHTML = '';
      post('MENU_CLICK', { showMenu: false });
    }
  }

  function openMenu(anchor, build) {
    closeMenu();
    const layer = document.getElementById('menuLayer');
    const menu = document.createElement('div');
    menu.className = 'menu';
    build(menu);
    layer.appendChild(menu);
    layer.classList.add('shown');
    const rect = anchor.getBoundingClientRect();
    const left = Math.max(0, Math.min(rect.right - menu.offsetWidth, window.innerWidth - menu.offsetWidth));
    menu.style.left = left + 'px';
    menu.style.top = rect.bottom + 2 + 'px';
    post('MENU_CLICK', { showMenu: true });
  }

  function menuItem(menu, label, checked, onPick) {
    const item = document.createElement('div');
    item.className = 'item' + (checked ? ' checked' : '');
    item.textContent = label;
    item.addEventListener('click', function (event) {
      event.stopPropagation();
      onPick();
      closeMenu();
    });
    menu.appendChild(item);
  }

  function menuTitle(menu, label) {
    const title = document.createElement('div');
    title.className = 'title';
    title.textContent = label;
    menu.appendChild(title);
  }

  function buildToolbar() {
    const intervals = document.getElementById('intervals');
    intervals.innerHTML = '';
    INTERVALS.forEach(function (info) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'tool' + (info.code === state.interval ? ' selected' : '');
      button.textContent = info.label;
      button.addEventListener('click', function () { selectInterval(info.code); });
      intervals.appendChild(button);
    });
    const ranges = document.getElementById('ranges');
    ranges.innerHTML = '';
    RANGES.forEach(function (range) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'tool' + (range.code === state.dateRange ? ' selected' : '');
      button.textContent = range.code;
      button.addEventListener('click', function () {
        state.dateRange = range.code;
        post('CHART_DATE_RANGE_CHANGED', range.code);
        buildToolbar();
        applyRange();
      });
      ranges.appendChild(button);
    });
    document.getElementById('indicatorButton').textContent = text('indicators');
    document.getElementById('settingsButton').textContent = text(styleInfo(state.style).key);
    document.getElementById('fullScreenButton').title = text('fullScreen');
    document.body.classList.toggle('light', state.theme === 'light');
    document.body.classList.toggle('btn-top', state.btnMode === 'top');
    document.body.classList.toggle('hide-tool', state.hideTool);
    document.documentElement.dir = state.lang === 'ar_AE' ? 'rtl' : 'ltr';
  }

  function selectInterval(code) {
    if (code === state.interval || !state.symbol) {
      return;
    }
    const info = intervalInfo(code);
    state.interval = code;
    buildToolbar();
    post('CHART_RESOLUTION_CHANGED', code);
    post('LOAD_HISTORY', { type: info.type, sym: state.symbol, interval: code, days: info.days, groupSize: info.groupSize });
  }

  function wireToolbar() {
    document.getElementById('menuLayer').addEventListener('click', closeMenu);
    document.getElementById('settingsButton').addEventListener('click', function (event) {
      openMenu(event.currentTarget, function (menu) {
        menuTitle(menu, text('chartType'));
        STYLES.forEach(function (style) {
          menuItem(menu, text(style.key), style.code === styleInfo(state.style).code, function () {
            state.style = style.code;
            post('CHART_TYPE_CHANGED', style.code);
            applyStyle();
            chart.applyNewData(shown(state.raw), true);
            buildToolbar();
            redrawLines();
          });
        });
      });
    });
    document.getElementById('indicatorButton').addEventListener('click', function (event) {
      openMenu(event.currentTarget, function (menu) {
        ['main', 'sub'].forEach(function (pane) {
          menuTitle(menu, text(pane));
          INDICATORS.filter(function (i) { return i.pane === pane; }).forEach(function (indicator) {
            const on = state.indicators.indexOf(indicator.name) >= 0;
            menuItem(menu, indicator.name, on, function () { toggleIndicator(indicator, !on); });
          });
        });
      });
    });
    document.getElementById('fullScreenButton').addEventListener('click', function () {
      post('ENTER_FULL_CHART');
    });
  }

  function toggleIndicator(indicator, on) {
    if (on) {
      if (indicator.pane === 'main') {
        chart.createIndicator(indicator.name, true, { id: 'candle_pane' });
      } else {
        chart.createIndicator(indicator.name, false, { id: 'pane_' + indicator.name });
      }
      state.indicators.push(indicator.name);
    } else {
      chart.removeIndicator(indicator.pane === 'main' ? 'candle_pane' : 'pane_' + indicator.name, indicator.name);
      state.indicators = state.indicators.filter(function (name) { return name !== indicator.name; });
    }
    post('SAVED_INDICATOR', state.indicators.map(function (name) {
      return { name: name, pane: INDICATORS.find(function (i) { return i.name === name; }).pane };
    }));
  }

  // ---- the functions the program calls

  window.setSymbol = function (argument) {
    const props = parseArgument(argument);
    const history = Array.isArray(props.history) ? props.history.map(toKLine) : [];
    const sameChart = props.symbol === state.symbol && String(props.interval) === state.interval;
    state.digit = Number.isInteger(props.digit) ? props.digit : 5;
    chart.setPriceVolumePrecision(state.digit, 0);
    if (sameChart && state.pendingMore && state.raw.length) {
      // A load of earlier history: the bars before the first one shown go in front.
      const first = state.raw[0].timestamp;
      const older = history.filter(function (bar) { return bar.timestamp < first; });
      const callback = state.pendingMore;
      state.pendingMore = null;
      state.raw = older.concat(state.raw);
      callback(state.style === 8 ? heikinAshi(state.raw).slice(0, older.length) : older, props.hasMore !== false);
    } else {
      state.pendingMore = null;
      state.symbol = props.symbol;
      state.interval = String(props.interval || state.interval);
      state.raw = history;
      state.missingReported = false;
      chart.applyNewData(shown(history), props.hasMore !== false);
      buildToolbar();
      applyRange();
    }
    redrawLines();
    setLoading(false);
    post('GET_HISTORY_SUCCESS', { symbol: state.symbol, interval: state.interval });
    post('SET_SYMBOL_SUCCESS');
    post('ON_LOADING', { showLoading: false });
    reportLoaded();
  };

  window.switchSymbol = function (symbol) {
    state.symbol = String(symbol);
    state.raw = [];
    state.pendingMore = null;
    chart.clearData();
    setLoading(true);
  };

  window.resetHistory = function () {
    state.raw = [];
    state.pendingMore = null;
    chart.clearData();
    setLoading(true);
  };

  window.reloadChart = function () {
    chart.resize();
    redrawLines();
  };

  window.pushChartData = function (argument) {
    const quote = parseArgument(argument);
    if (quote.symbol !== state.symbol || !state.raw.length) {
      return;
    }
    const price = Number(quote.b);
    const time = Number(quote.time);
    if (!(price > 0) || !isFinite(time)) {
      return;
    }
    const length = intervalInfo(state.interval).ms;
    let last = state.raw[state.raw.length - 1];
    if (time < last.timestamp) {
      return;
    }
    if (time < last.timestamp + length) {
      last.close = price;
      last.high = Math.max(last.high, price);
      last.low = Math.min(last.low, price);
    } else {
      const steps = Math.floor((time - last.timestamp) / length);
      // Many empty bars in between (the page slept, or quotes were lost): ask for the history again.
      if (steps > 5 && steps * length > 900000 && !state.missingReported) {
        state.missingReported = true;
        post('CHART_BARS_MISSING', { symbol: state.symbol, interval: state.interval });
      }
      last = { timestamp: last.timestamp + steps * length, open: price, high: price, low: price, close: price, volume: 0 };
      state.raw.push(last);
    }
    chart.updateData(shownBar(state.raw.length - 1));
    if (Date.now() - state.lastLoadedReport > 15000) {
      reportLoaded();
    }
  };

  window.changeTheme = function (theme) {
    state.theme = theme === 'light' ? 'light' : 'dark';
    applyStyle();
    buildToolbar();
    redrawLines();
    post('CHART_THEME_CHANGED', { lang: state.lang });
  };

  window.changeLang = function (lang) {
    state.lang = String(lang);
    chart.setLocale(state.lang.indexOf('zh') === 0 ? 'zh-CN' : 'en-US');
    buildToolbar();
    redrawLines();
    post('CHART_LANGUAGE_CHANGED');
  };

  window.changeTimeZone = function (minutes) {
    state.timezone = parseInt(minutes, 10) || 0;
    chart.setCustomApi({ formatDate: formatDate });
    post('CHART_TIMEZONE_CHANGED', { lang: state.lang });
  };

  window.drawLineByOrders = function (argument) {
    state.orders = parseArgument(argument) || [];
    redrawLines();
  };

  window.removeAllOrderLines = function () {
    state.orders = [];
    redrawLines();
  };

  window.drawLineByTickets = function (argument) {
    state.tickets = parseArgument(argument) || [];
    redrawLines();
  };

  window.removeAllTicketLines = function () {
    state.tickets = [];
    redrawLines();
  };

  window.drawAskPriceLine = function (argument) {
    const price = Number(argument);
    chart.removeOverlay({ groupId: 'ask' });
    if (price > 0) {
      chart.createOverlay({
        name: 'tradeLine', groupId: 'ask', lock: true,
        extendData: { price: price, color: COLORS.ask, draggable: false, label: 'ASK' },
        points: [{ timestamp: lastTime(), value: price }],
      });
    }
  };

  window.changeElementVisible = function () {
    const args = Array.prototype.slice.call(arguments);
    const visible = args.length < 2 || args[args.length - 1] !== 'off';
    args.slice(0, args.length > 1 ? args.length - 1 : 1).forEach(function (selector) {
      document.querySelectorAll(selector).forEach(function (element) {
        element.style.display = visible ? '' : 'none';
      });
    });
  };

  // What the page shows, as JSON text, for the program's diagnostics and its
  // end-to-end checks: the symbol, the bars, the zone, where each order's line
  // and each ticket's lines stand in the page (CSS pixels from the page's top
  // left corner), and the prices at the top and the bottom of the chart.
  window.describeChart = function () {
    const last = state.raw.length ? state.raw[state.raw.length - 1] : null;
    const box = document.getElementById('chart').getBoundingClientRect();
    const orders = chart ? state.orders.map(function (order) {
      const pixel = chart.convertToPixel({ timestamp: lastTime(), value: Number(order.price) },
        { paneId: 'candle_pane', absolute: true });
      return { orderId: String(order.orderId), price: Number(order.price), x: box.left + box.width / 2,
        y: box.top + (pixel && isFinite(pixel.y) ? pixel.y : -1) };
    }) : [];
    const pixelOf = function (price) {
      const pixel = chart.convertToPixel({ timestamp: lastTime(), value: Number(price) },
        { paneId: 'candle_pane', absolute: true });
      return box.top + (pixel && isFinite(pixel.y) ? pixel.y : -1);
    };
    const tickets = chart ? state.tickets.map(function (ticket) {
      const sl = Number(ticket.sl) || 0;
      const tp = Number(ticket.tp) || 0;
      return { ticketId: String(ticket.ticketId), price: Number(ticket.price), sl: sl, tp: tp,
        x: box.left + box.width / 2, y: pixelOf(ticket.price), slY: sl > 0 ? pixelOf(sl) : -1,
        tpY: tp > 0 ? pixelOf(tp) : -1 };
    }) : [];
    // The prices at the top and at the bottom of the candles' pane (the axis is linear).
    let top = 0;
    let bottom = 0;
    if (chart && last) {
      const y1 = pixelOf(last.close);
      const y2 = pixelOf(last.close * 1.001);
      const slope = (y2 - y1) / (last.close * 0.001);
      if (slope !== 0 && isFinite(slope)) {
        top = last.close + (box.top - y1) / slope;
        bottom = last.close + (box.top + box.height - y1) / slope;
      }
    }
    return JSON.stringify({ symbol: state.symbol, bars: state.raw.length, lastTime: last ? last.timestamp : 0,
      lastClose: last ? last.close : 0, timezone: state.timezone, theme: state.theme, lang: state.lang,
      orders: orders, tickets: tickets, top: top, bottom: bottom, height: box.height });
  };

  // Reports a failed call to the program's log through the console channel.
  window.addEventListener('error', function (event) {
    post('console.error', String(event.message || event.error || 'error'));
  });

  function start() {
    buildToolbar();
    wireToolbar();
    if (!initChart()) {
      return;
    }
    setLoading(true);
    if (!connectHost()) {
      post('console.warn', 'no web channel');
    }
    post('CHART_READY');
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
